// Forms: top-level windows, modal loops, the application and screen objects, hint windows.
#pragma once

#include "vcl/Controls.h"
#include "win/Windows.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TMainMenu;
class VclEventLoop;

enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TFormBorderStyle = TBorderStyle;

using TBorderIcons = unsigned;
constexpr TBorderIcons biSystemMenu = 1u << 0;
constexpr TBorderIcons biMinimize = 1u << 1;
constexpr TBorderIcons biMaximize = 1u << 2;
constexpr TBorderIcons biHelp = 1u << 3;

enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
                 poMainFormCenter, poOwnerFormCenter };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TFormState = unsigned;
constexpr TFormState fsCreating = 1u << 0;
constexpr TFormState fsVisible = 1u << 1;
constexpr TFormState fsShowing = 1u << 2;
constexpr TFormState fsModal = 1u << 3;
constexpr TFormState fsCreatedMDIChild = 1u << 4;
constexpr TFormState fsActivated = 1u << 5;

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;

using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;
using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;

class TCustomForm : public TWinControl {
public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;
    void AfterConstruction() override;

    TFormState FormState() const { return FFormState; }
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons value);
    TWindowState WindowState() const { return FWindowState; }
    void SetWindowState(TWindowState value);
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition value) { FPosition = value; }
    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool value) { FKeyPreview = value; }
    TMainMenu* Menu() const { return FMenu; }
    void SetMenu(TMainMenu* value);
    // Whether the key of a WM_KEYDOWN message was a short cut of the form's menu, which then ran it.
    bool IsShortCut(const TMessage& message);
    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* control);
    bool Active() const { return FActive; }
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value);

    void SetBounds(int left, int top, int width, int height) override;
    TRect ClientRect() const override;
    int ClientWidth() const override;
    int ClientHeight() const override;
    void SetClientWidth(int value) override;
    void SetClientHeight(int value) override;
    bool Showing() const override;
    void SetVisible(bool value) override;
    // The caption is the window's title.
    void SetText(const String& value) override;

    // Draws on the form through a DC somebody gives it (SetHandle) and takes back.
    TCanvas* Canvas() const { return FCanvas.get(); }

    virtual TModalResult ShowModal();
    void Close();
    virtual bool CloseQuery();
    void Release();
    // Raises the window above the others and activates it.
    void BringToFront();
    // While the form is active, its active control gets CM_CANCELMODE with sender as its LParam.
    void SendCancelMode(TControl* sender);

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    // Sizes of the frame the window manager draws around the client window: the form's Width and
    // Height include them, as on the original platform.
    int FrameWidth() const;
    int CaptionHeight() const;
    int MenuHeight() const;

protected:
    virtual void DoShow();
    virtual void DoHide();
    virtual void Activate();
    virtual void Deactivate();
    virtual void DoClose(TCloseAction& action);
    void Dispatch(TMessage& message) override;
    void CreateParams(TCreateParams& params) override;
    VclWidget* CreateWidget() override;
    bool PlacesOwnWidget() const override { return true; }
    void Notification(TComponent* component, TOperation operation) override;
    void BringWindowToForeground() override;
    bool WindowPlacement(RECT& normal, UINT& showCmd) override;
    // The client area in the form's colour under what the form paints.
    void PaintWindow(HDC dc) override;

private:
    friend class VclFormWidget;
    friend class TApplication;
    friend class TWinControl;
    void ApplyWindowFlags();
    // The user cannot resize the window (single, dialog and tool-window borders).
    bool HasFixedSize() const;
    void ShowWindowNow();
    // Where Position puts the window when it is shown: centred on the work area, the main form or
    // the owner form, and kept on the work area.
    void PlaceByPosition();
    // The form a secondary window belongs to: its owner form, else the main form; null for none.
    TCustomForm* WindowOwnerForm() const;
    void HideWindowNow();
    void ActiveChanged(bool active);
    bool DialogKey(WORD key);
    void CloseFromWindow();
    // Whether the frame has the box that asks for the state (a dialog's or tool window's frame has
    // none); every frame has the normal state.
    bool HasStateBox(TWindowState state) const;
    // The window manager changed the window's state: the form follows and answers true, or answers
    // false for a state its frame has no box for, and for minimising while modal. Full screen is
    // maximising without the frame: a frame without a maximise box refuses it, the others keep it
    // as the normal state.
    bool WindowStateChanged(TWindowState state, bool fullScreen);
    // The user or the window manager moved or resized the window: the form takes its bounds from it
    // without placing the window again (a maximised window would otherwise be pulled back).
    void WindowBoundsChanged(int left, int top, int width, int height);
    void NoteNormalBounds();
    // The bounds the window took lately become the normal place, or are forgotten.
    void SettleNormalBounds();
    void DropUnsettledBounds();
    static void CancelMouseCapture();
    void ControlFocused(TWinControl* control);

    TFormState FFormState = fsCreating;
    TBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons = biSystemMenu | biMinimize | biMaximize;
    TWindowState FWindowState = wsNormal;
    TPosition FPosition = poDesigned;
    bool FKeyPreview = false;
    TMainMenu* FMenu = nullptr;
    TWinControl* FActiveControl = nullptr;
    bool FActive = false;
    TModalResult FModalResult = mrNone;
    VclEventLoop* FModalLoop = nullptr;
    bool FFollowingWindow = false;
    // The bounds a maximised or minimised window comes back to: the last it had in the normal
    // state, and those it took from the window lately, which count once they have settled.
    TRect FNormalBounds;
    std::optional<TRect> FUnsettledBounds;
    std::unique_ptr<TCanvas> FCanvas = std::make_unique<TCanvas>();
};

class TForm : public TCustomForm {
public:
    explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

// A hint: a frameless tool window shown over the others without taking the activation.
class THintWindow : public TCustomControl {
public:
    explicit THintWindow(TComponent* owner);
    virtual void ActivateHint(TRect rect, const String& hint);
    virtual TRect CalcHintRect(int maxWidth, const String& hint, void* data);
    // Hides the window and gives its handle back.
    void ReleaseHandle();

protected:
    void CreateParams(TCreateParams& params) override;
    // The window's brush colour under the caption, in the hint text colour two pixels in from the
    // left and the top; the one-pixel border is a raised outer edge.
    void Paint() override;
    void Dispatch(TMessage& message) override;
    VclWidget* CreateWidget() override;
};

using THintWindowClass = std::function<THintWindow*(TComponent* owner)>;

// Controls made together as a unit and placed on a form or another control; the frame paints its
// colour under them.
class TCustomFrame : public TCustomControl {
public:
    explicit TCustomFrame(TComponent* owner);

protected:
    void Paint() override;
};

class TFrame : public TCustomFrame {
public:
    explicit TFrame(TComponent* owner) : TCustomFrame(owner) {}
};

class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* owner);
    ~TApplication() override;

    void Initialize();
    template <class T>
    void CreateForm(T*& reference) {
        reference = nullptr;
        T* form = new T(this);
        reference = form;
        form->AfterConstruction();
        if (!FMainForm) FMainForm = form;
    }
    void Run();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    void ProcessMessages();
    void ShowException(const std::exception& e);
    // Tells the exception being handled (called from a catch block) as the framework tells one that
    // reaches its message loop: EAbort silently, a std::exception through ShowException, anything
    // else by a sentence naming its type.
    void HandleException();
    // The modal windows up now, nested ones each counted: modal forms, message boxes and common
    // dialogs (VclModalWindow counts those).
    int ModalLevel() const { return FModalLevel; }
    void ModalStarted() { ++FModalLevel; }
    void ModalFinished() { --FModalLevel; }
    // A modal message box with the given MB_ flags; answers the button chosen (IDOK ...).
    int MessageBox(const String& text, const String& caption, UINT flags);

    TCustomForm* MainForm() const { return FMainForm; }
    const String& Title() const { return FTitle; }
    void SetTitle(const String& value);
    // The application's own (hidden) window.
    HWND Handle();

    template <class T>
    void SetHintWindowClass() {
        FHintWindowClass = [](TComponent* owner) -> THintWindow* { return new T(owner); };
        FHintWindowClassName = "";
    }
    THintWindow* CreateHintWindow(TComponent* owner) const { return FHintWindowClass(owner); }
    int HintPause() const { return FHintPause; }
    void SetHintPause(int value) { FHintPause = value; }
    // The background of hint windows.
    TColor HintColor() const { return FHintColor; }
    void SetHintColor(TColor value) { FHintColor = value; }
    int HintShortPause() const { return FHintShortPause; }
    void SetHintShortPause(int value) { FHintShortPause = value; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value) { FShowHint = value; }
    int HintHidePause() const { return FHintHidePause; }
    void SetHintHidePause(int value) { FHintHidePause = value; }
    // Hints of controls: a control with ShowHint and a hint that the mouse rests on shows the hint's
    // first part (before "|") in the application's hint window below the cursor, after HintPause
    // (HintShortPause while another hint shows), for HintHidePause. Leaving the control or a press
    // of a mouse button takes it away; after a press the control shows it again only once the mouse
    // has been on another control. TControl::WndProc passes every mouse message here.
    void HintMouseMessage(TControl* control, const TMessage& message);
    // Hides the hint shown now and forgets its control.
    void CancelHint();
    // The hint window while it shows a hint, else null.
    THintWindow* ShownHintWindow() const { return FHintShowing ? FHintWindow : nullptr; }

    std::function<void(TObject* sender, const std::exception& e)> OnException;
    TNotifyEvent OnHint;

    // Platform: called for every modal loop that starts, after its form is shown. Tests answer
    // modal forms through it.
    std::function<void(TCustomForm* form)> OnModalStarted;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TCustomForm;
    void FormDestroyed(TCustomForm* form);
    void InstallTerminationHandler();
    void StartHintTimer(int milliseconds);
    void StopHintTimer();
    void HintTimerExpired();
    void ShowHintNow();
    void HideHint();
    void SetHintControl(TControl* control);

    TCustomForm* FMainForm = nullptr;
    String FTitle;
    HWND FHandle = nullptr;
    bool FTerminated = false;
    bool FRunning = false;
    THintWindowClass FHintWindowClass;
    String FHintWindowClassName;
    int FHintPause = 500;
    int FHintShortPause = 50;
    TColor FHintColor = clInfoBk;
    bool FShowHint = true;
    int FHintHidePause = 2500;
    TControl* FHintControl = nullptr;
    THintWindow* FHintWindow = nullptr;
    bool FHintShowing = false;
    UINT_PTR FHintTimer = 0;
    int FModalLevel = 0;
};

class TScreen : public TComponent {
public:
    explicit TScreen(TComponent* owner);
    int Width() const;
    int Height() const;
    TRect WorkAreaRect() const;
    int PixelsPerInch() const { return 96; }
    // crDefault lets every control show its own cursor; any other value is shown over the whole
    // application until it is set back.
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value);
    int FormCount() const { return static_cast<int>(FForms.size()); }
    TCustomForm* Forms(int index) const { return FForms.at(static_cast<std::size_t>(index)); }
    TCustomForm* ActiveForm() const;

private:
    friend class TCustomForm;
    std::vector<TCustomForm*> FForms;
    TCursor FCursor = crDefault;
};

constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The forms DisableTaskWindows turned off, for EnableTaskWindows to turn on again.
using TTaskWindowList = std::vector<TCustomForm*>;
// Turns off the input of every shown form but the one whose window is activeWindow (none when it
// is null), as a modal window does to the others; their Enabled stays as it is. Keys and clicks
// that reach a form meanwhile are dropped.
TTaskWindowList DisableTaskWindows(HWND activeWindow);
void EnableTaskWindows(const TTaskWindowList& list);

// Whether the character (as CM_DIALOGCHAR carries it) is the accelerator of the caption, in
// either case.
bool IsAccel(WPARAM key, const String& caption);

// Platform: when set, message boxes do not run; the hook answers them. Tests use it.
extern std::function<int(const String& text, const String& caption, UINT flags)> vclMessageBoxHook;

extern TApplication* Application;
extern TScreen* Screen;

// Counts a modal window in the application's ModalLevel for as long as it lives.
class VclModalWindow {
public:
    VclModalWindow() {
        if (Application) Application->ModalStarted();
    }
    ~VclModalWindow() {
        if (Application) Application->ModalFinished();
    }
    VclModalWindow(const VclModalWindow&) = delete;
    VclModalWindow& operator=(const VclModalWindow&) = delete;
};

// Runs an event handler of the program: an exception that leaves it is shown as the framework
// shows exceptions that reach its message loop, and the loop goes on.
void vclRunHandler(const std::function<void()>& handler);

// Creates the application and screen objects with the program's arguments; DoneApplication frees
// them and every form they own.
void InitApplication(int& argc, char** argv);
void DoneApplication();

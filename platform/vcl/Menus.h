// Menus: menu items built at design or run time, main menus on forms, pop-up menus.
#pragma once

#include "vcl/Classes.h"
#include "vcl/Graphics.h"

#include <functional>
#include <vector>

class TMenu;
class TImageList;
class TCustomForm;
class VclMenuItem;
class VclMenuBar;

using TShortCut = WORD;

// Short cuts: the virtual key in the low byte, modifiers above.
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
TShortCut ShortCut(WORD key, unsigned shift);
// "Ctrl+S", "F3", "Shift+Del" ...; "" for no short cut.
String ShortCutToText(TShortCut shortCut);

// The state an owner-drawn item is drawn in; the bits of DRAWITEMSTRUCT's itemState.
using TOwnerDrawState = unsigned;
constexpr TOwnerDrawState odSelected = 1u << 0;
constexpr TOwnerDrawState odGrayed = 1u << 1;
constexpr TOwnerDrawState odDisabled = 1u << 2;
constexpr TOwnerDrawState odChecked = 1u << 3;
constexpr TOwnerDrawState odFocused = 1u << 4;
constexpr TOwnerDrawState odDefault = 1u << 5;
constexpr TOwnerDrawState odHotLight = 1u << 6;
constexpr TOwnerDrawState odInactive = 1u << 7;
constexpr TOwnerDrawState odNoAccel = 1u << 8;
constexpr TOwnerDrawState odNoFocusRect = 1u << 9;
// The field of a combo box rather than an item of its list.
constexpr TOwnerDrawState odComboBoxEdit = 1u << 12;

class TCanvas;
using TMenuMeasureItemEvent = std::function<void(TObject* sender, TCanvas* canvas, int& width, int& height)>;
using TAdvancedMenuDrawItemEvent =
    std::function<void(TObject* sender, TCanvas* canvas, TRect rect, TOwnerDrawState state)>;

enum TPopupAlignment { paLeft, paRight, paCenter };

enum TMenuAutoFlag { maAutomatic, maManual, maParent };

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    const String& Caption() const { return FCaption; }
    void SetCaption(const String& value);
    bool IsLine() const { return FCaption == "-"; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    bool Default() const { return FDefault; }
    void SetDefault(bool value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool value);
    bool RadioItem() const { return FRadioItem; }
    void SetRadioItem(bool value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value) { FGroupIndex = value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    const String& Hint() const { return FHint; }
    void SetHint(const String& value) { FHint = value; }
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut value);
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int value) { FHelpContext = value; }

    int Count() const { return static_cast<int>(FItems.size()); }
    TMenuItem* Items(int index) const { return FItems.at(static_cast<std::size_t>(index)); }
    TMenuItem* operator[](int index) const { return Items(index); }
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Delete(int index);   // removes without freeing
    void Remove(TMenuItem* item);
    void Clear();             // removes and frees every sub-item
    int IndexOf(TMenuItem* item) const;
    TMenuItem* Parent() const { return FParent; }
    int MenuIndex() const;
    TMenu* GetParentMenu() const;

    // Runs OnClick (for an item with sub-items, when its submenu is about to open).
    virtual void Click();

    TNotifyEvent OnClick;
    // Owner drawing (the menu's OwnerDraw): the size of the item, then its look.
    TMenuMeasureItemEvent OnMeasureItem;
    TAdvancedMenuDrawItemEvent OnAdvancedDrawItem;

    // The size the item has before OnMeasureItem adjusts it, and the drawing of an owner-drawn
    // item: OnAdvancedDrawItem when set, otherwise the framework's plain look.
    virtual void MeasureItem(TCanvas* canvas, int& width, int& height);
    virtual void AdvancedDrawItem(TCanvas* canvas, TRect rect, TOwnerDrawState state, bool topLevel);
    // Whether the item stands in a menu bar.
    bool IsTopLevelOfMainMenu() const;

private:
    friend class TMenu;
    friend class VclMenuItem;
    void Changed(bool rebuild = false);

    String FCaption;
    int FImageIndex = -1;
    bool FDefault = false;
    bool FChecked = false;
    bool FRadioItem = false;
    int FGroupIndex = 0;
    bool FEnabled = true;
    bool FVisible = true;
    String FHint;
    TShortCut FShortCut = 0;
    int FHelpContext = 0;
    TMenuItem* FParent = nullptr;
    std::vector<TMenuItem*> FItems;
    TMenu* FMenu = nullptr;   // set on the root item only
    VclMenuItem* FToolkit = nullptr;  // the bridge's side (vcl/Bridge_p.h), made when first shown
};

class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* owner);
    ~TMenu() override;

    TMenuItem* Items() const { return FItems; }
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* value);
    bool OwnerDraw() const { return FOwnerDraw; }
    void SetOwnerDraw(bool value) { FOwnerDraw = value; }
    TMenuAutoFlag AutoHotkeys() const { return FAutoHotkeys; }
    void SetAutoHotkeys(TMenuAutoFlag value) { FAutoHotkeys = value; }

    // The menu's look changed (items added, removed or altered): DoChange runs.
    void MenuChanged(TMenuItem* item, bool rebuild = false);

    // A key (WM_KEYDOWN's virtual key with the Shift, Ctrl and Alt keys held) that is an item's
    // short cut: the submenus on the way to the item open first, as for the user, so their OnClick
    // handlers may update it; an enabled item is then clicked. Answers whether one was.
    bool IsShortCut(const TMessage& message);

    // The window whose colours a menu bar takes, when the menu is a form's.
    TComponent* WindowOwner() const { return FWindowOwner; }
    void SetWindowOwner(TComponent* value) { FWindowOwner = value; }

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void Loaded() override;
    // After any change of the items (rebuild: the item list itself changed).
    virtual void DoChange(TMenuItem* source, bool rebuild);
    // Platform: the toolkit's menus follow the change.
    virtual void UpdateToolkitMenus(TMenuItem* source) {}

private:
    TMenuItem* FItems;
    TImageList* FImages = nullptr;
    bool FOwnerDraw = false;
    TMenuAutoFlag FAutoHotkeys = maAutomatic;
    TComponent* FWindowOwner = nullptr;
    bool FChanging = false;
};

class TMainMenu : public TMenu {
public:
    explicit TMainMenu(TComponent* owner);
    ~TMainMenu() override;

    // Platform: the form's menu bar shows this menu.
    void AttachTo(VclMenuBar* bar);

protected:
    void UpdateToolkitMenus(TMenuItem* source) override;

private:
    VclMenuBar* FBar = nullptr;
};

class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* owner);
    // Shows the menu at the screen point, its left edge, right edge or middle there as Alignment
    // says, and returns when it has closed.
    virtual void Popup(int x, int y);
    TPopupAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TPopupAlignment value) { FAlignment = value; }
    // Whether a right click or the menu key shows the menu by itself (true by default).
    bool AutoPopup() const { return FAutoPopup; }
    void SetAutoPopup(bool value) { FAutoPopup = value; }
    TComponent* PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent* value) { FPopupComponent = value; }
    // The screen point of the last Popup.
    TPoint PopupPoint() const { return FPopupPoint; }
    TNotifyEvent OnPopup;

private:
    TComponent* FPopupComponent = nullptr;
    TPopupAlignment FAlignment = paLeft;
    bool FAutoPopup = true;
    TPoint FPopupPoint{-1, -1};
};

// The mouse press that closed a pop-up menu by landing outside it stays queued, as on the original
// platform, and reaches the window under the mouse when the event loop runs next. Right after Popup
// has returned, the code that opened the menu may look at it (Msg: WM_LBUTTONDOWN, WM_RBUTTONDOWN,
// WM_MBUTTONDOWN or their double clicks) and remove it, as PeekMessage with PM_REMOVE would.
struct TQueuedMousePress {
    UINT Msg = 0;
    TPoint ScreenPos;
};
bool vclPeekMenuClosingPress(TQueuedMousePress& press);
void vclRemoveMenuClosingPress();

// Removes '&' markers from a caption ("&&" stays one '&').
String StripHotkey(const String& caption);
// The character after the caption's last single '&' (its accelerator); empty without one.
String GetHotkey(const String& caption);

// Platform: when set, a pop-up menu does not run but reports the item list it would show. Tests use it.
extern std::function<void(TPopupMenu* menu)> vclPopupMenuHook;

// Shared texts, small helpers and the utility window classes of the workbench.
#pragma once

#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/SysUtils.h"

// Texts shared by the workbench's windows.
inline const String gmqsEmpty = "";
inline const String gmqsDash = "-";                 // separator items of the recent-file menus
inline const String gmqsEqual = "=";                // key and value of the recent lists
inline const String gmqsSpacedDash = " - ";         // between a viewer's title and its file name
inline const String gmqsPathDelim = "/";
inline const String gmqsDot = ".";                  // before a file extension
inline const String gmqsIniExt = ".ini";
inline const String gmqsOk = "Ok";
inline const String gmqsYes = "Да";
inline const String gmqsNo = "Нет";
inline const String gmqsWarning = "Внимание";
inline const String gmqsExclamation = " !";
inline const String gmqsSearch = "Поиск";
inline const String gmqsNotFound = "Контекст не найден";
inline const String gmqsDoubleExclamation = " !!";

// The text as an integer; 0 when it is not a number.
int gmqStrToInt(const String& text);

// Gives the control the focus when it has not got it and can take it; answers whether it has the
// focus now.
bool gmqFocusControl(TWinControl* control);

// The application's hint window: the framework's, with a drop shadow from Windows XP on.
class TGMQHintWindow : public THintWindow {
public:
    explicit TGMQHintWindow(TComponent* owner) : THintWindow(owner) {}

protected:
    void CreateParams(TCreateParams& params) override;
};

// A borderless pop-up window that never takes the activation.
class TGMQPopupWindow : public TCustomControl {
public:
    explicit TGMQPopupWindow(TComponent* owner);

    // Moves the window to (x, y) without resizing it and shows it.
    void Show(int x, int y);
    void Hide();

protected:
    void CreateParams(TCreateParams& params) override;
    void Dispatch(TMessage& message) override;
};

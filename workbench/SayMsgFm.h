// The program's message box: a caption, a word-wrapped text the box grows to fit, a picture and a
// tone chosen by the kind, and "Ok" (or "Да" and "Нет").
#pragma once

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "zjlib/ZJFBitBtn.h"
#include "zjlib/ZJFRect.h"
#include "zjlib/ZJLabel.h"

class TfmSayMsg : public TForm {
public:
    explicit TfmSayMsg(TComponent* owner);
    ~TfmSayMsg() override;

    TZJFRect* svfrAll;
    TZJLabel* lblMess;
    TImage* img;
    TZJFBitBtn* bbOk;
    TZJFBitBtn* bbExit;
    // The pictures of kinds 0 to 4, 32 x 32.
    TImageList* iml;

    // Set before the box is shown.
    String MsgCaption;
    String MsgText;
    // 0 warning, 1 question, 2 error, 3 urgent question, 4 information; other kinds show no
    // picture and play no tone.
    int MsgKind = 0;
    // Both 0: centred on the screen; negative values count as 0.
    int MsgTop = 0;
    int MsgLeft = 0;
    // One button "Ok", or "Да" and "Нет" with DefaultYes choosing which one has the focus.
    bool OkOnly = false;
    bool DefaultYes = false;
    // The desktop's work area, taken when the box is shown.
    TRect WorkArea{};

    void FormShow(TObject* sender);
    void FormActivate(TObject* sender);
    void FormKeyPress(TObject* sender, char32_t& key);
    void bbOkClick(TObject* sender);
    void bbExitClick(TObject* sender);

private:
    void PlaceButtons();
    void GrowToText();
    void PlaceOnWorkArea();
};

extern TfmSayMsg* fmSayMsg;

// The flat grey gradient look of the push buttons of the program's dialogs.
void StyleDialogButton(TZJFBitBtn* button);

// Shows the message in a one-button box owned by the application and waits until it is closed.
void gmqSayMsg(const String& caption, const String& text, int kind, int top, int left);
// Asks in a centred box with "Да" and "Нет", the focus on "Нет"; true only for "Да" (Esc says
// "Нет").
bool gmqAskYesNo(const String& caption, const String& text, int kind);
// "Внимание !", the warning picture and tone, centred.
void gmqSayWarning(const String& text);
// The information picture and tone, centred.
void gmqSayInfo(const String& caption, const String& text);

// The viewers' find dialog: the search text, whether case matters and where the search starts.
// The dialog searches nothing; its owner fills the three fields and copies them back on "Ok".
#pragma once

#include "qxlib/QXCheckBox.h"
#include "qxlib/QXRadioButton.h"
#include "qxlib/QXSeparator.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "zjlib/ZJFBitBtn.h"
#include "zjlib/ZJFEdit.h"

class TfmFrfind : public TForm {
public:
    explicit TfmFrfind(TComponent* owner);
    ~TfmFrfind() override;

    TLabel* Label1;
    TZJFEdit* edStr;
    TQXCheckBox* chkCase;
    TQXSeparator* QXSeparator1;
    TQXRadioButton* rbB;
    TQXRadioButton* rbC;
    TZJFBitBtn* bbOk;
    TZJFBitBtn* bbExit;

    // On "Ok": the edit's text trimmed, at most 50 characters.
    String SearchText;
    bool SearchCaseSensitive = false;
    // From the start of the document, else from the current position.
    bool SearchFromStart = false;

    void FormShow(TObject* sender);
    void FormActivate(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    void FormKeyDown(TObject* sender, WORD& key, TShiftState shift);
    void FormKeyPress(TObject* sender, char32_t& key);
    // "Ok" is enabled exactly while the trimmed text is not empty.
    void edStrChange(TObject* sender);
    void bbOkClick(TObject* sender);
    void bbExitClick(TObject* sender);
};

extern TfmFrfind* fmFrfind;

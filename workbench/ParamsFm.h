// The parameters dialog: the length of the recent lists and whether the viewers show full file
// names in their captions, read from and written to the main window.
#pragma once

#include "qxlib/QXCheckBox.h"
#include "qxlib/QXGrad.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "zjlib/ZJFBitBtn.h"
#include "zjlib/ZJFSpin.h"

class TfmParams : public TForm {
public:
    explicit TfmParams(TComponent* owner);
    ~TfmParams() override;

    TQXGrad* sngTop;
    TImage* img;
    TLabel* Label1;
    TLabel* Label2;
    TZJFSpinEdit* seMaxItems;
    TLabel* Label3;
    TLabel* Label4;
    TQXCheckBox* chkFullPath;
    TZJFBitBtn* bbOk;
    TZJFBitBtn* bbExit;

    void FormShow(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    void FormKeyDown(TObject* sender, WORD& key, TShiftState shift);
    void FormKeyPress(TObject* sender, char32_t& key);
    // Writes what changed into the main window and ends with mrOk; unchanged, ends with mrCancel.
    void bbOkClick(TObject* sender);
    void bbExitClick(TObject* sender);
    // Whether the dialog's values differ from the main window's.
    bool IsChanged();
    // The dialog's place, kept in the settings file beside the main window's.
    void SavePosition();
    void RestorePosition();

private:
    int ChosenMaxItems();
};

extern TfmParams* fmParams;

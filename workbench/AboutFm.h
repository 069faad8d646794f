// The about box: the program's name and version, the report generators it works with, the build
// date and the maker, whose web address opens in the browser.
#pragma once

#include "qxlib/QXGrad.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "zjlib/ZJClickLabel.h"
#include "zjlib/ZJFBitBtn.h"
#include "zjlib/ZJLabel.h"

class TfmAbout : public TForm {
public:
    explicit TfmAbout(TComponent* owner);
    ~TfmAbout() override;

    TQXGrad* sngTop;
    TImage* img;
    TLabel* Label1;
    TLabel* lblVer;
    TLabel* Label4;
    TZJLabel* ZJLabel1;
    TLabel* Label2;
    TLabel* Label5;
    TLabel* Label6;
    TZJClickLabel* lblWebAddress;
    TZJFBitBtn* bbOk;

    void FormShow(TObject* sender);
    void FormKeyPress(TObject* sender, char32_t& key);
    void bbOkClick(TObject* sender);
    // Opens the label's caption through the shell.
    void lblWebAddressClick(TObject* sender);
};

extern TfmAbout* fmAbout;

// What the about box and the parameters dialog share: the header band across the top with a
// picture at its left, and labels placed by their bounds.
TQXGrad* NewHeaderBand(TForm* form);
TImage* NewHeaderPicture(TForm* form, void (*paint)(TBitmap* bitmap));
// The header's title, bold and navy beside the picture.
TLabel* NewHeaderTitle(TForm* form, const String& caption);
TLabel* NewLabel(TForm* form, const String& name, const TRect& bounds, const String& caption);

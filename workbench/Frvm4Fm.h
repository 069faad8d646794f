// The 4.x viewer window: the prepared pages of its own report in a preview.
#pragma once

#include "report4/frxClass.h"
#include "report4/frxPreview.h"
#include "vcl/Forms.h"

class TfmFrvm4 : public TForm {
public:
    explicit TfmFrvm4(TComponent* owner);
    ~TfmFrvm4() override;

    TfrxReport* frDes;
    TfrxPreview* frPview;

    // The file shown; the caption names it, in full when ShowFullPath is set.
    String ReportFileName;
    bool ShowFullPath = false;

    // Esc closes the window while no Ctrl key is down.
    void FormKeyPress(TObject* sender, char32_t& key);

protected:
    void DoShow() override;
};

extern TfmFrvm4* fmFrvm4;

// The 2.x viewer window: the prepared pages of the main window's 2.x report in a preview.
#pragma once

#include "report2/FR_View.h"
#include "vcl/Forms.h"

class TfmFrviem : public TForm {
public:
    explicit TfmFrviem(TComponent* owner);
    ~TfmFrviem() override;

    TfrPreview* frPview;

    // The file shown; the caption names it, in full when ShowFullPath is set.
    String ReportFileName;
    bool ShowFullPath = false;

    // Esc closes the window while no Ctrl key is down.
    void FormKeyPress(TObject* sender, char32_t& key);

protected:
    void DoShow() override;
};

extern TfmFrviem* fmFrviem;

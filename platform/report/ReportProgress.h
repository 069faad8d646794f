// The generators' progress window of a long export: the page reached of how many, and a Cancel
// button. While it shows, the program's other windows take no input.
#pragma once

#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TReportProgress : public TForm {
public:
    // Centred on the owner, a form (else on the main form).
    TReportProgress(TComponent* owner, int pageCount);
    ~TReportProgress() override;

    // Shows the window and turns the other windows' input off.
    void Start();
    // Shows the page reached and lets waiting messages run, so the windows paint and Cancel
    // answers; raises EAbort once Cancel (or Esc) was pressed.
    void Step(int pageNo);
    bool Cancelled() const { return FCancelled; }

    TLabel* PageLabel = nullptr;
    TCustomControl* CancelButton = nullptr;

protected:
    void KeyDown(WORD& key, TShiftState shift) override;

private:
    void Cancel();

    int FPageCount;
    bool FCancelled = false;
    bool FStarted = false;
    TTaskWindowList FDisabled;
};

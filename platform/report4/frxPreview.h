// The 4.x preview control: shows the prepared pages of its report.
#pragma once

#include "report4/frxClass.h"
#include "vcl/Controls.h"

class TfrxPreview : public TCustomControl {
public:
    explicit TfrxPreview(TComponent* owner) : TCustomControl(owner) {}

    // The report whose prepared pages the preview shows.
    TfrxReport* Report() const { return FReport; }
    void SetReport(TfrxReport* value) {
        if (FReport) FReport->RemoveFreeNotification(this);
        FReport = value;
        if (value) value->FreeNotification(this);
        Invalidate();
    }

protected:
    void Notification(TComponent* component, TOperation operation) override {
        TCustomControl::Notification(component, operation);
        if (operation == opRemove && component == FReport) FReport = nullptr;
    }

private:
    TfrxReport* FReport = nullptr;
};

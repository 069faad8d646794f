// The QX separator: a one-pixel line across the middle of the control, vertical or horizontal,
// with a white companion line below or right of it (lowered) or above or left of it (raised).
#pragma once

#include "vcl/Controls.h"

enum TQXSeparatorStyle { qxssSingleLine, qxssLowered, qxssRaised };
enum TQXSeparatorDirection { qxsdVert, qxsdHorz };

class TQXSeparator : public TGraphicControl {
public:
    explicit TQXSeparator(TComponent* owner);

    TQXSeparatorStyle Style() const { return FStyle; }
    void SetStyle(TQXSeparatorStyle value);
    TQXSeparatorDirection Direction() const { return FDirection; }
    void SetDirection(TQXSeparatorDirection value);

protected:
    void Loaded() override;
    void Paint() override;

private:
    // Where the last painting drew the line (x when vertical, y when horizontal).
    int FLinePos = 0;
    TQXSeparatorStyle FStyle = qxssSingleLine;
    TQXSeparatorDirection FDirection = qxsdVert;
};

#include "qxlib/QXRadioButton.h"

#include "qxlib/Nclr.h"

std::vector<TQXRadioButton*> TQXRadioButton::GroupMates() const {
    std::vector<TQXRadioButton*> mates;
    if (!Parent()) return mates;
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        auto* other = dynamic_cast<TQXRadioButton*>(Parent()->Controls(i));
        if (other && other != this && other->ClassName() == ClassName() && other->FGroupIndex == FGroupIndex)
            mates.push_back(other);
    }
    return mates;
}

int TQXRadioButton::ObjectsInGroup() const { return static_cast<int>(GroupMates().size()) + 1; }

void TQXRadioButton::SetChecked(bool value) {
    if (value == FChecked) return;
    if (value)
        for (TQXRadioButton* other : GroupMates()) other->SetChecked(false);
    TQXCheckControl::SetChecked(value);
}

// A checked button with others in its group stays checked.
void TQXRadioButton::Toggle() {
    if (!Checked()) SetChecked(true);
    else if (ObjectsInGroup() == 1) SetChecked(false);
}

void TQXRadioButton::BoxSizeChanged() {
    switch (BoxSize()) {
    case qxczMiddle: FDotInset = 7; break;
    case qxczLarge: FDotInset = 10; break;
    default: FDotInset = 4; break;
    }
}

void TQXRadioButton::DrawBox(const TRect& box) { Canvas()->Ellipse(box); }

void TQXRadioButton::DrawGradient(const TRect& inside, TColor color) {
    qxFillLightGradientRadial(Canvas()->Handle(), color, inside);
}

void TQXRadioButton::DrawMark(const TRect& box, TColor color) {
    TRect dot = box;
    InflateRect(&dot, -FDotInset, -FDotInset);
    Canvas()->Brush()->SetColor(color);
    Canvas()->Pen()->SetColor(color);
    Canvas()->Ellipse(dot);
}

// The QX radio button: the check box's twin with a round box and a dot. Radio buttons with the
// same class and GroupIndex on one parent form a group in which one is checked at a time; one alone
// in its group toggles.
#pragma once

#include "qxlib/QXCheckBox.h"

class TQXRadioButton : public TQXCheckControl {
public:
    explicit TQXRadioButton(TComponent* owner) : TQXCheckControl(owner) {}

    // Checking unchecks the other buttons of the group.
    void SetChecked(bool value) override;
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value) { FGroupIndex = value; }
    // The buttons on the parent with this one's class name and GroupIndex, this one included.
    int ObjectsInGroup() const;
    // How far the dot lies inside the box: 4, 7 or 10 pixels by box size.
    int DotInset() const { return FDotInset; }

protected:
    void Toggle() override;
    void DrawBox(const TRect& box) override;
    void DrawGradient(const TRect& inside, TColor color) override;
    void DrawMark(const TRect& box, TColor color) override;
    void BoxSizeChanged() override;

private:
    // The other buttons of the group.
    std::vector<TQXRadioButton*> GroupMates() const;

    int FGroupIndex = 0;
    int FDotInset = 4;
};

// QXMenus: main and pop-up menus that draw every item themselves: a faded icon bar, a faded
// selection bar with a border, images (greyed when disabled, shadowed when hot), drawn check and
// radio marks for items without an image, bold default items, right-aligned short cuts and an
// optional background colour per item (a HelpContext above $FFFF is taken as that colour).
#pragma once

#include "vcl/Controls.h"
#include "vcl/Menus.h"

// The colours both menus draw with. Plain stored values read at the next drawing.
class TQXMenuColors {
public:
    TColor ColorDisableItem() const { return FColorDisableItem; }
    void SetColorDisableItem(TColor value) { FColorDisableItem = value; }
    TColor ColorEnableItem() const { return FColorEnableItem; }
    void SetColorEnableItem(TColor value) { FColorEnableItem = value; }
    TColor ColorSelectedItem() const { return FColorSelectedItem; }
    void SetColorSelectedItem(TColor value) { FColorSelectedItem = value; }
    TColor ColorCheckedItem() const { return FColorCheckedItem; }
    void SetColorCheckedItem(TColor value) { FColorCheckedItem = value; }
    TColor ColorCheckedItemBorder() const { return FColorCheckedItemBorder; }
    void SetColorCheckedItemBorder(TColor value) { FColorCheckedItemBorder = value; }
    TColor ColorShortCut() const { return FColorShortCut; }
    void SetColorShortCut(TColor value) { FColorShortCut = value; }
    TColor IconBarColor() const { return FIconBarColor; }
    void SetIconBarColor(TColor value) { FIconBarColor = value; }
    TColor IconShadowColor() const { return FIconShadowColor; }
    void SetIconShadowColor(TColor value) { FIconShadowColor = value; }
    TColor SeparatorColor() const { return FSeparatorColor; }
    void SetSeparatorColor(TColor value) { FSeparatorColor = value; }
    TColor SelectBarColor() const { return FSelectBarColor; }
    void SetSelectBarColor(TColor value) { FSelectBarColor = value; }
    TColor SelectBarBorderColor() const { return FSelectBarBorderColor; }
    void SetSelectBarBorderColor(TColor value) { FSelectBarBorderColor = value; }
    TColor StandardCheckGradientColor() const { return FStandardCheckGradientColor; }
    void SetStandardCheckGradientColor(TColor value) { FStandardCheckGradientColor = value; }
    TColor StandardCheckBorderColor() const { return FStandardCheckBorderColor; }
    void SetStandardCheckBorderColor(TColor value) { FStandardCheckBorderColor = value; }
    TColor StandardCheckMarkColor() const { return FStandardCheckMarkColor; }
    void SetStandardCheckMarkColor(TColor value) { FStandardCheckMarkColor = value; }
    // Handed to the greyed-image drawing, which does not use it.
    int GrayScale() const { return FGrayScale; }
    void SetGrayScale(int value) { FGrayScale = value; }

protected:
    // Measures and draws one item of the menu. frameBottomInBarColor: the selection frame's
    // bottom edge takes the bar's colour (main menus); menuBarItem: the item stands in a menu bar
    // whose brush colour is barColor.
    void MeasureMenuItem(TMenu* menu, TMenuItem* item, int& width, int& height);
    void DrawMenuItem(TMenu* menu, TMenuItem* item, TCanvas* canvas, TRect rect, TOwnerDrawState state,
                      bool frameBottomInBarColor, bool menuBarItem, TColor barColor);

    // Width of the icon bar plus its margin for the item being drawn.
    int FIconBarWidth = 16;

private:
    void DrawImage(TImageList* images, TCanvas* canvas, TRect rect, int index);
    void DrawShadowedImage(TImageList* images, TCanvas* canvas, TRect rect, int index);
    void DrawGrayedImage(TImageList* images, TCanvas* canvas, TRect rect, int index, int grayScale);
    void DrawCheckMark(TCanvas* canvas, int x, int y);

    TColor FColorDisableItem = 0x9A9A9A;
    TColor FColorEnableItem = clBlack;
    TColor FColorSelectedItem = clBlack;
    TColor FColorCheckedItem = 0xE7CFCF;
    TColor FColorCheckedItemBorder = 0xC08080;
    TColor FColorShortCut = clGray;
    TColor FIconBarColor = 0xDADADA;
    TColor FIconShadowColor = 0xC8AFA6;
    TColor FSeparatorColor = clSilver;
    TColor FSelectBarColor = 0xD2BDB5;
    TColor FSelectBarBorderColor = 0xC08080;
    TColor FStandardCheckGradientColor = 0xDADADA;
    TColor FStandardCheckBorderColor = 0xC08080;
    TColor FStandardCheckMarkColor = clNavy;
    int FGrayScale = 20;
};

// A form's menu bar. Every item is drawn by AdvancedDrawItemEvent; items below the bar are
// measured by MeasureItemEvent, the bar's own items keep the toolkit's measure.
class TQXMainMenu : public TMainMenu, public TQXMenuColors {
public:
    explicit TQXMainMenu(TComponent* owner);

    void MeasureItemEvent(TObject* sender, TCanvas* canvas, int& width, int& height);
    void AdvancedDrawItemEvent(TObject* sender, TCanvas* canvas, TRect rect, TOwnerDrawState state);

protected:
    void Loaded() override;
    void DoChange(TMenuItem* source, bool rebuild) override;
};

// A context or drop-down menu whose items are all measured and drawn by the menu.
class TQXPopupMenu : public TPopupMenu, public TQXMenuColors {
public:
    explicit TQXPopupMenu(TComponent* owner);

    void MeasureItemEvent(TObject* sender, TCanvas* canvas, int& width, int& height);
    void AdvancedDrawItemEvent(TObject* sender, TCanvas* canvas, TRect rect, TOwnerDrawState state);

    // Pops the menu up below the control: at its bottom-left, bottom-right or bottom-centre as
    // Alignment says. Nothing happens for a control without a parent.
    void ShowAtControl(TControl* control);

protected:
    void Loaded() override;
    void DoChange(TMenuItem* source, bool rebuild) override;
};

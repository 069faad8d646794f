// The flat family's font combo box: the installed font families, each marked as TrueType or raster
// font, with the recently chosen ones at the top of the list, remembered in "ZJLib.ini" in the
// Windows directory, and a preview of the highlighted font beside the open list.
#pragma once

#include "zjlib/ZJFComboBox.h"

class TZJFGradientHint;
class TStringList;
class TBitmap;

// The font type bits of an item (RASTER_FONTTYPE, DEVICE_FONTTYPE, TRUETYPE_FONTTYPE).
class CItem : public TObject {
public:
    explicit CItem(DWORD fontType) : FontType(fontType) {}
    DWORD FontType;
};

class TZJFFontCombo : public TZJFCustomComboBox {
public:
    explicit TZJFFontCombo(TComponent* owner);
    ~TZJFFontCombo() override;

    // The preview beside the open list, in HintFontSize points on one of three backgrounds.
    bool CellHints() const { return FCellHints; }
    void SetCellHints(bool value) { FCellHints = value; }
    TColor CellHintsColor() const { return FCellHintsColor; }
    void SetCellHintsColor(TColor value) { FCellHintsColor = value; }
    TColor CellHintsTTColor() const { return FCellHintsTTColor; }
    void SetCellHintsTTColor(TColor value) { FCellHintsTTColor = value; }
    TColor CellHintsDVColor() const { return FCellHintsDVColor; }
    void SetCellHintsDVColor(TColor value) { FCellHintsDVColor = value; }
    // Kept within 8 to 20.
    int HintFontSize() const { return FHintFontSize; }
    void SetHintFontSize(int value);
    // The printers use the screen's fonts on this platform: nothing more to list.
    bool ShowPrinterFonts() const { return FShowPrinterFonts; }
    void SetShowPrinterFonts(bool value) { FShowPrinterFonts = value; }
    // Raster fonts are marked too.
    bool ShowDeviceBitmap() const { return FShowDeviceBitmap; }
    void SetShowDeviceBitmap(bool value) { ChangeProperty(FShowDeviceBitmap, value); }

    // The chosen font: the control's text. Setting chooses the first item of that name in any case
    // (none when no item has it), makes it the most recent font and raises OnChange; it is ignored
    // while the control is being loaded.
    String GetFontName() const { return Text(); }
    void SetFontName(const String& value);
    String FontName() const { return GetFontName(); }

    // The recent fonts, most recent first; the first RecentFonts()->Count() items are their copies.
    TStrings* RecentFonts() const;

protected:
    void Loaded() override;
    void Dispatch(TMessage& message) override;
    void WidgetCreated() override;
    void DrawItem(int index, const TRect& rect, TOwnerDrawState state) override;
    void Change() override;
    void CloseUp() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char32_t& key) override;
    bool FillsEmptyField() const override { return false; }
    TColor OpenEdgeColor() const override { return Color(); }
    bool KeepsListTop() const override { return false; }

private:
    void BuildFontList();
    void ReadRecentFonts();
    // The recent fonts go to the file, the items and their objects go.
    void WindowDestroyed();
    void PutRecentOnTop();
    void ShowPreview(int index);
    void HidePreview();
    int FindItem(const String& name) const;
    DWORD FontTypeOf(int index) const;

    bool FCellHints = true;
    TColor FCellHintsColor = static_cast<TColor>(0xBEDEDE);
    TColor FCellHintsTTColor = static_cast<TColor>(0xFFD7D7);
    TColor FCellHintsDVColor = static_cast<TColor>(0xBEDEDE);
    int FHintFontSize = 14;
    bool FShowPrinterFonts = false;
    bool FShowDeviceBitmap = false;
    TStringList* FRecent;
    String FIniFileName;
    String FIniSection;
    String FIniKey;
    // The font chosen when the window went, chosen again in the next one.
    String FChosen;
    TZJFGradientHint* FPreview = nullptr;
};

#include "zjlib/ZJFFontCombo.h"

#include "vcl/Forms.h"
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"
#include "zjlib/Fclr.h"
#include "zjlib/ZJTypes.h"

#include <array>
#include <cstdlib>
#include <vector>

namespace {

const char* const kIniFileName = "ZJLib.ini";
const char* const kIniKey = "MRUStr";
const char* const kSample = " XxYyZZ АаБбВв ";
constexpr TColor kRecentLine = 0x808080;
constexpr TColor kMarkBackground = clFuchsia;

enum Mark { TTSIGN, TTSIGL, DVSIGN, DVSIGL };

// The marks of the font types, 13 x 11 pixels, transparent where they have the colour of their
// bottom-left pixel: two overlapping Ts for TrueType fonts, a blocky A for raster fonts; the "L"
// marks are the same in light colours for a row on the selection bar.
TBitmap* DrawMark(Mark kind) {
    auto* bitmap = new TBitmap;
    bitmap->SetSize(13, 11);
    TCanvas* canvas = bitmap->Canvas();
    canvas->Brush()->SetColor(kMarkBackground);
    canvas->FillRect(Rect(0, 0, 13, 11));
    const bool light = kind == TTSIGL || kind == DVSIGL;
    auto line = [&](int x1, int y1, int x2, int y2, TColor color) {
        canvas->Pen()->SetColor(color);
        canvas->MoveTo(x1, y1);
        canvas->LineTo(x2, y2);
    };
    if (kind == TTSIGN || kind == TTSIGL) {
        const TColor back = light ? 0xE0E0E0 : 0x808080, front = light ? clWhite : 0x800000;
        line(0, 0, 7, 0, back);
        line(3, 0, 3, 8, back);
        line(4, 0, 4, 8, back);
        line(5, 3, 13, 3, front);
        line(8, 3, 8, 11, front);
        line(9, 3, 9, 11, front);
    } else {
        const TColor ink = light ? clWhite : 0x000080;
        static const char* const rows[] = {"   ##   ", "  #  #  ", " #    # ", " #    # ", " ###### ", " #    # ",
                                           " #    # ", " #    # "};
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (rows[y][x] == '#') canvas->SetPixels(x + 2, y + 1, ink);
    }
    return bitmap;
}

// Copies the mark pixel by pixel, leaving out the colour of its bottom-left pixel.
void CopyMark(TCanvas* canvas, TBitmap* mark, int left, int top) {
    const TColor transparent = mark->Canvas()->Pixels(0, mark->Height() - 1);
    for (int y = 0; y < mark->Height(); ++y)
        for (int x = 0; x < mark->Width(); ++x) {
            const TColor color = mark->Canvas()->Pixels(x, y);
            if (color != transparent) canvas->SetPixels(left + x, top + y, color);
        }
}

std::array<TBitmap*, 4>& Marks() {
    // One set for every font combo box of the program, drawn when first needed.
    static std::array<TBitmap*, 4> marks{};
    if (!marks[0])
        for (Mark kind : {TTSIGN, TTSIGL, DVSIGN, DVSIGL}) marks[kind] = DrawMark(kind);
    return marks;
}

int CollectFamily(const LOGFONTA* logFont, const TEXTMETRICA*, DWORD fontType, LPARAM data) {
    auto* families = reinterpret_cast<TStringList*>(data);
    if (families->IndexOf(logFont->lfFaceName) < 0) families->AddObject(logFont->lfFaceName, new CItem(fontType));
    return 1;
}

// "ZJLib.ini" in the Windows directory, or the bare name when that cannot be read.
String RecentFontsFile() {
    char buffer[MAX_PATH];
    const UINT length = GetWindowsDirectoryA(buffer, sizeof buffer);
    if (length == 0 || length >= sizeof buffer) return kIniFileName;
    return Trim(String(buffer, length)) + "/" + kIniFileName;
}

void FreeItemObjects(TStrings* items) {
    for (int i = 0; i < items->Count(); ++i) {
        delete dynamic_cast<CItem*>(items->Objects(i));
        items->SetObjects(i, nullptr);
    }
}

}  // namespace

TZJFFontCombo::TZJFFontCombo(TComponent* owner) : TZJFCustomComboBox(owner), FRecent(new TStringList) {
    SetStyle(csOwnerDrawFixed);
    SetDropDownCount(12);
    SetSorted(false);
    SetItemHeight(std::abs(Font()->Height()) + 4);
    FPreview = new TZJFGradientHint(nullptr);
}

TZJFFontCombo::~TZJFFontCombo() {
    Destroying();
    if (HasWidget()) WindowDestroyed();
    delete FPreview;
    delete FRecent;
}

TStrings* TZJFFontCombo::RecentFonts() const { return FRecent; }

void TZJFFontCombo::SetHintFontSize(int value) { FHintFontSize = std::clamp(value, 8, 20); }

int TZJFFontCombo::FindItem(const String& name) const {
    for (int i = 0; i < Items()->Count(); ++i)
        if (AnsiSameText(Items()->Strings(i), name)) return i;
    return -1;
}

DWORD TZJFFontCombo::FontTypeOf(int index) const {
    const auto* item = index >= 0 && index < Items()->Count() ? dynamic_cast<const CItem*>(Items()->Objects(index)) : nullptr;
    return item ? item->FontType : 0;
}

void TZJFFontCombo::SetFontName(const String& value) {
    if (HasState(csLoading)) return;
    // The fonts are listed once the window exists.
    HandleNeeded();
    SetItemIndex(FindItem(value));
    Change();
}

// Every family of the screen once, sorted; the printers know no other fonts here.
void TZJFFontCombo::BuildFontList() {
    TStringList families;
    LOGFONTA wanted;
    wanted.lfCharSet = DEFAULT_CHARSET;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExA(dc, &wanted, CollectFamily, reinterpret_cast<LPARAM>(&families), 0);
    ReleaseDC(nullptr, dc);
    families.Sort();
    Items()->BeginUpdate();
    FreeItemObjects(Items());
    Items()->Clear();
    Items()->AddStrings(&families);
    Items()->EndUpdate();
}

// The recent fonts still installed, once each and spelled as their items, become copies at the top
// of the items, which hold the font list alone.
void TZJFFontCombo::PutRecentOnTop() {
    TStringList kept;
    std::vector<DWORD> types;
    for (int i = 0; i < FRecent->Count(); ++i) {
        const int item = FindItem(FRecent->Strings(i));
        if (item < 0 || kept.IndexOf(Items()->Strings(item)) >= 0) continue;
        kept.Add(Items()->Strings(item));
        types.push_back(FontTypeOf(item));
    }
    FRecent->Assign(&kept);
    Items()->BeginUpdate();
    for (int i = 0; i < kept.Count(); ++i)
        Items()->InsertObject(i, kept.Strings(i), new CItem(types[static_cast<std::size_t>(i)]));
    Items()->EndUpdate();
}

// The list is made anew with every window; the recent fonts and the chosen one come back with it.
void TZJFFontCombo::WidgetCreated() {
    TZJFCustomComboBox::WidgetCreated();
    BuildFontList();
    PutRecentOnTop();
    if (!FChosen.empty()) SetItemIndex(FindItem(FChosen));
}

void TZJFFontCombo::Loaded() {
    TZJFCustomComboBox::Loaded();
    if (HasState(csDesigning)) return;
    FIniFileName = RecentFontsFile();
    FIniSection = "ZJFFC-" + ChangeFileExt(ExtractFileName(ParamStr(0)), "") + "-" + (Owner() ? Owner()->Name() : String()) +
                  "-" + Name();
    FIniKey = kIniKey;
    HandleNeeded();
    ReadRecentFonts();
    Invalidate();
}

// Every piece before a ";" and what follows the last one; an unreadable file gives none.
void TZJFFontCombo::ReadRecentFonts() {
    if (HasWidget()) {
        // The copies of the fonts read so far go; those read now take their place.
        Items()->BeginUpdate();
        for (int i = FRecent->Count() - 1; i >= 0; --i) {
            delete dynamic_cast<CItem*>(Items()->Objects(i));
            Items()->Delete(i);
        }
        Items()->EndUpdate();
    }
    FRecent->Clear();
    try {
        TIniFile ini(FIniFileName);
        const String value = Trim(ini.ReadString(FIniSection, FIniKey, ""));
        std::size_t start = 0;
        for (std::size_t end; (end = value.find(';', start)) != String::npos; start = end + 1)
            FRecent->Add(value.substr(start, end - start));
        if (start < value.size()) FRecent->Add(value.substr(start));
    } catch (const std::exception&) {
        FRecent->Clear();
    }
    if (HasWidget()) PutRecentOnTop();
}

void TZJFFontCombo::WindowDestroyed() {
    if (!HasState(csDesigning) && !FIniFileName.empty()) {
        try {
            String value;
            for (int i = 0; i < FRecent->Count(); ++i) value += (i ? ";" : "") + FRecent->Strings(i);
            TIniFile ini(FIniFileName);
            ini.WriteString(FIniSection, FIniKey, value);
            ini.UpdateFile();
        } catch (const std::exception&) {
            // The recent fonts are a convenience: a settings file that cannot be written loses them.
        }
    }
    HidePreview();
    FChosen = Text();
    FreeItemObjects(Items());
    Items()->Clear();
}

void TZJFFontCombo::Dispatch(TMessage& message) {
    if (message.Msg == WM_DESTROY) WindowDestroyed();
    TZJFCustomComboBox::Dispatch(message);
}

// Only a found item (from position 0 on) can be a recent font: a text no item has moves nothing.
void TZJFFontCombo::Change() {
    TCustomComboBox::Change();
    if (!DroppedDown()) {
        const int found = FindItem(Text());
        if (found != ItemIndex()) SetItemIndex(found);
        Items()->BeginUpdate();
        const int recent = FRecent->Count();
        if (found >= 0 && found < recent) {
            FRecent->Move(found, 0);
            Items()->Move(found, 0);
        } else if (found >= recent) {
            const String name = Items()->Strings(found);
            int exact = -1;
            for (int i = 0; i < recent && exact < 0; ++i)
                if (FRecent->Strings(i) == name) exact = i;
            if (exact >= 0) {
                FRecent->Move(exact, 0);
                Items()->Move(exact, 0);
            } else {
                const DWORD type = FontTypeOf(found);
                FRecent->Insert(0, name);
                Items()->InsertObject(0, name, new CItem(type));
                if (FRecent->Count() == 6) {
                    FRecent->Delete(5);
                    delete dynamic_cast<CItem*>(Items()->Objects(5));
                    Items()->Delete(5);
                }
            }
        }
        Items()->EndUpdate();
        SetItemIndex(found >= 0 ? 0 : -1);
    }
    if (OnChange) OnChange(this);
}

void TZJFFontCombo::DrawItem(int index, const TRect& rect, TOwnerDrawState state) {
    if (HasState(csLoading)) return;
    TCanvas* canvas = Canvas();
    const bool selected = (state & odSelected) != 0;
    if (Gradient() && selected)
        zjFillGradient(canvas->Handle(), rect.left, rect.top, rect.right, rect.bottom, ColorToRGB(BarColor1()),
                       ColorToRGB(BarColor2()), true);
    else canvas->FillRect(rect);

    const DWORD type = FontTypeOf(index);
    auto& marks = Marks();
    if (type & TRUETYPE_FONTTYPE) CopyMark(canvas, marks[selected ? TTSIGL : TTSIGN], rect.left + 1, rect.top + 1);
    else if (FShowDeviceBitmap && (type & RASTER_FONTTYPE))
        CopyMark(canvas, marks[selected ? DVSIGL : DVSIGN], rect.left + 1, rect.top + 1);

    const String name = Items()->Strings(index);
    if (Gradient()) {
        canvas->Font()->SetColor(selected ? clWhite : ColorEnabledFnt());
        HDC dc = canvas->Handle();
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        RECT text = Rect(rect.left + 19, rect.top, rect.right - 2, rect.bottom);
        DrawTextA(dc, name.c_str(), -1, &text, DT_END_ELLIPSIS);
        SetBkMode(dc, oldMode);
    } else {
        RECT text = Rect(rect.left + 17, rect.top, rect.right, rect.bottom);
        DrawTextA(canvas->Handle(), name.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    // The recent fonts end with a line, in the list only.
    if (index == FRecent->Count() - 1 && !(state & odComboBoxEdit)) {
        canvas->Pen()->SetColor(kRecentLine);
        canvas->MoveTo(rect.left + 17, rect.bottom - 1);
        canvas->LineTo(rect.right, rect.bottom - 1);
    }
    if ((state & odFocused) && !(state & odComboBoxEdit) && FCellHints) ShowPreview(index);
}

// The font's name and a sample in the font, beside the combo box, on the colour of its type.
void TZJFFontCombo::ShowPreview(int index) {
    if (!FPreview) FPreview = new TZJFGradientHint(nullptr);
    const DWORD type = FontTypeOf(index);
    FPreview->SetColor((type & TRUETYPE_FONTTYPE) ? FCellHintsTTColor
                       : (type & RASTER_FONTTYPE) ? FCellHintsDVColor
                                                  : FCellHintsColor);
    const String name = Items()->Strings(index);
    FPreview->Font()->SetName(name);
    FPreview->Font()->SetSize(FHintFontSize);
    const String text = name + "\n" + kSample;
    const TRect measured = FPreview->CalcHintRect(Screen->Width(), text, nullptr);
    const TPoint at = ClientToScreen(Point(Width(), 0));
    FPreview->ActivateHint(Bounds(at.x, at.y, measured.Width(), std::max(measured.Height(), Height())), text);
}

void TZJFFontCombo::HidePreview() {
    if (FPreview) FPreview->ReleaseHandle();
}

void TZJFFontCombo::CloseUp() {
    DrawFrameAndButton();
    HidePreview();
    if (ItemIndex() >= 0 && Text() != Items()->Strings(ItemIndex())) SetText(Items()->Strings(ItemIndex()));
    if (OnCloseUp) OnCloseUp(this);
}

void TZJFFontCombo::KeyDown(WORD& key, TShiftState shift) {
    if (key == VK_SPACE && SpaceUpDown()) {
        key = 0;
        const bool closing = DroppedDown();
        SetDroppedDown(!closing);
        if (closing) Change();
    } else if (key == VK_RETURN && DroppedDown()) {
        key = 0;
        SetDroppedDown(false);
        Change();
    } else if (key == VK_ESCAPE && DroppedDown()) {
        key = 0;
        SetDroppedDown(false);
    }
    if (OnKeyDown) OnKeyDown(this, key, shift);
    TZJFCustomComboBox::KeyDown(key, shift);
}

// Typing never moves the selection.
void TZJFFontCombo::KeyPress(char32_t& key) {
    key = 0;
    if (OnKeyPress) OnKeyPress(this, key);
    TZJFCustomComboBox::KeyPress(key);
}

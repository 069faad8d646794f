#include "qxlib/QXSGrid.h"

#include "qxlib/Nclr.h"
#include "qxlib/QXDateTools.h"
#include "vcl/Forms.h"
#include "vcl/SysUtils.h"
#include "win/Gdi.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

// Division by two rounding toward minus infinity.
int HalfDown(int value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

constexpr std::int32_t kTitleBit = 1;
constexpr std::int32_t kBoldBit = 2;
constexpr std::int32_t kItalicBit = 4;

// The system's drag threshold: a drag starts once the mouse is farther than this from the press.
constexpr int kDragThreshold = 5;

bool IsLeftPosition(TTOTextPosition p) { return p == ttoTopLeft || p == ttoMiddleLeft || p == ttoBottomLeft; }
bool IsCenterPosition(TTOTextPosition p) { return p == ttoTopCenter || p == ttoMiddleCenter || p == ttoBottomCenter; }
bool IsTopPosition(TTOTextPosition p) { return p <= ttoTopRight; }
bool IsMiddlePosition(TTOTextPosition p) { return p >= ttoMiddleLeft && p <= ttoMiddleRight; }
// The marking operations know only these four.
bool IsMarkPosition(TTOTextPosition p) {
    return p == ttoTopLeft || p == ttoTopCenter || p == ttoMiddleLeft || p == ttoMiddleCenter;
}

// Byte offsets of the characters of a text, with the text's length at the end.
std::vector<std::size_t> CharStarts(const String& text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); i += static_cast<std::size_t>(UTF8CharLength(text, i))) starts.push_back(i);
    starts.push_back(text.size());
    return starts;
}

String WithoutCarriageReturns(const String& text) {
    String out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r') out += c;
    return out;
}

// A line feed that is not the text's last character: the text has a second part.
bool HasSecondPart(const String& text) {
    const std::size_t lf = text.find('\n');
    return lf != String::npos && lf + 1 < text.size();
}

// Remembers the canvas font's style and puts it back.
class SavedFontStyle {
public:
    explicit SavedFontStyle(TCanvas* canvas) : FCanvas(canvas), FStyle(canvas->Font()->Style()) {}
    ~SavedFontStyle() { FCanvas->Font()->SetStyle(FStyle); }
    SavedFontStyle(const SavedFontStyle&) = delete;
    SavedFontStyle& operator=(const SavedFontStyle&) = delete;
    TFontStyles Style() const { return FStyle; }

private:
    TCanvas* FCanvas;
    TFontStyles FStyle;
};

// Sets the canvas's brush and font colours (and with a mode its background mode) and puts them back.
class MarkColours {
public:
    MarkColours(TCanvas* canvas, TColor brush, TColor font)
        : FCanvas(canvas), FBrush(canvas->Brush()->Color()), FFont(canvas->Font()->Color()) {
        canvas->Brush()->SetColor(brush);
        canvas->Font()->SetColor(font);
    }
    // The background is transparent for the colour none and opaque otherwise.
    void SetMode(TColor brush) {
        if (FModeSet) return;
        FOldMode = SetBkMode(FCanvas->Handle(), brush == clNone ? TRANSPARENT : OPAQUE);
        FModeSet = true;
    }
    ~MarkColours() {
        FCanvas->Brush()->SetColor(FBrush);
        FCanvas->Font()->SetColor(FFont);
        if (FModeSet) SetBkMode(FCanvas->Handle(), FOldMode);
    }
    MarkColours(const MarkColours&) = delete;
    MarkColours& operator=(const MarkColours&) = delete;

private:
    TCanvas* FCanvas;
    TColor FBrush;
    TColor FFont;
    bool FModeSet = false;
    int FOldMode = 0;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

TQXSGrid::TQXSGrid(TComponent* owner) : TStringGrid(owner), FGsl(std::make_unique<TStringList>()) {
    SetOptions(Options() & ~goRangeSelect);
    SetScrollBars(ssVertical);
    FRecords.assign(static_cast<std::size_t>(RowCount()), NewRow());
    FHint = new TQXCHintWindow(static_cast<HWND>(nullptr));
}

TQXSGrid::~TQXSGrid() {
    Destroying();
    delete FHint;
    FHint = nullptr;
}

void TQXSGrid::Loaded() {
    TStringGrid::Loaded();
    FLineHeight = Canvas()->TextHeight("Pp");
}

// ---------------------------------------------------------------------------------------------
// Records

// A row's indents are all 0 until one is set: only then does the row keep one per column.
TQXSGridRow TQXSGrid::NewRow() const { return TQXSGridRow(); }

TQXSGridRow* TQXSGrid::RowAt(int aRow) {
    return aRow >= 0 && aRow < static_cast<int>(FRecords.size()) ? &FRecords[static_cast<std::size_t>(aRow)] : nullptr;
}

const TQXSGridRow* TQXSGrid::RowAt(int aRow) const { return const_cast<TQXSGrid*>(this)->RowAt(aRow); }

int TQXSGrid::RowField(int aRow, int TQXSGridRow::*field) const {
    const TQXSGridRow* row = RowAt(aRow);
    return row ? row->*field : 0;
}

void TQXSGrid::SetRowField(int aRow, int TQXSGridRow::*field, int value) {
    if (TQXSGridRow* row = RowAt(aRow); row && row->*field != value) row->*field = value;
}

int TQXSGrid::GetRowID(int aRow) const { return RowField(aRow, &TQXSGridRow::ID); }
int TQXSGrid::GetRowTag(int aRow) const { return RowField(aRow, &TQXSGridRow::Tag); }
int TQXSGrid::GetRowTagA(int aRow) const { return RowField(aRow, &TQXSGridRow::TagA); }
int TQXSGrid::GetRowFlag(int aRow) const { return RowField(aRow, &TQXSGridRow::Flag); }
int TQXSGrid::GetRowFlags(int aRow) const { return RowField(aRow, &TQXSGridRow::Flags); }
void TQXSGrid::SetRowID(int aRow, int value) { SetRowField(aRow, &TQXSGridRow::ID, value); }
void TQXSGrid::SetRowTag(int aRow, int value) { SetRowField(aRow, &TQXSGridRow::Tag, value); }
void TQXSGrid::SetRowTagA(int aRow, int value) { SetRowField(aRow, &TQXSGridRow::TagA, value); }
void TQXSGrid::SetRowFlag(int aRow, int value) { SetRowField(aRow, &TQXSGridRow::Flag, value); }
void TQXSGrid::SetRowFlags(int aRow, int value) { SetRowField(aRow, &TQXSGridRow::Flags, value); }

void* TQXSGrid::GetRowRec(int aRow) const {
    const TQXSGridRow* row = RowAt(aRow);
    return row ? row->Rec : nullptr;
}

void TQXSGrid::SetRowRec(int aRow, void* value) {
    if (TQXSGridRow* row = RowAt(aRow)) row->Rec = value;
}

int TQXSGrid::GetCellLX(int aCol, int aRow) const {
    const TQXSGridRow* row = RowAt(aRow);
    if (!row || aCol < 0 || aCol >= static_cast<int>(row->LX.size())) return 0;
    return row->LX[static_cast<std::size_t>(aCol)];
}

void TQXSGrid::SetCellLX(int aCol, int aRow, int value) {
    TQXSGridRow* row = RowAt(aRow);
    if (!row || aCol < 0 || aCol >= ColCount() || GetCellLX(aCol, aRow) == value) return;
    row->LX.resize(static_cast<std::size_t>(ColCount()), 0);
    row->LX[static_cast<std::size_t>(aCol)] = value;
}

bool TQXSGrid::IsFlagSet(int aRow, int bit) const {
    const unsigned mask = 1u << (static_cast<unsigned>(bit) % 32u);
    return (static_cast<unsigned>(GetRowFlags(aRow)) & mask) != 0;
}

void TQXSGrid::SetFlagValue(int aRow, int bit, bool value) {
    const unsigned mask = 1u << (static_cast<unsigned>(bit) % 32u);
    unsigned flags = static_cast<unsigned>(GetRowFlags(aRow));
    flags = value ? flags | mask : flags & ~mask;
    SetRowFlags(aRow, static_cast<int>(flags));
}

bool TQXSGrid::IsTitle(int aRow) const { return !FFlagsAsInt && (GetRowFlags(aRow) & kTitleBit); }
bool TQXSGrid::IsBold(int aRow) const { return !FFlagsAsInt && (GetRowFlags(aRow) & kBoldBit); }
bool TQXSGrid::IsItalic(int aRow) const { return !FFlagsAsInt && (GetRowFlags(aRow) & kItalicBit); }
void TQXSGrid::MarkAsTitle(int aRow) { SetRowFlags(aRow, GetRowFlags(aRow) | kTitleBit); }
void TQXSGrid::MarkAsBold(int aRow) { SetRowFlags(aRow, GetRowFlags(aRow) | kBoldBit); }
void TQXSGrid::MarkAsItalic(int aRow) { SetRowFlags(aRow, GetRowFlags(aRow) | kItalicBit); }

bool TQXSGrid::IsEmpty() const { return GetCurrentID() == 0 && !IsTitle(); }
bool TQXSGrid::IsEmptyByTag() const { return GetCurrentTag() == 0 && !IsTitle(); }
int TQXSGrid::GetRecordCount() const { return GetCurrentID() != 0 ? RowCount() : 0; }

String TQXSGrid::GetTextOfCol(int aCol) const {
    return aCol >= 0 && aCol < ColCount() ? Cells(aCol, Row()) : String();
}

void TQXSGrid::SetTextOfCol(int aCol, const String& text) {
    if (aCol >= 0 && aCol < ColCount() && Cells(aCol, Row()) != text) SetCells(aCol, Row(), text);
}

// ---------------------------------------------------------------------------------------------
// Lookups and navigation

int TQXSGrid::FindRowBy(int TQXSGridRow::*field, int value) const {
    for (std::size_t r = 0; r < FRecords.size(); ++r)
        if (FRecords[r].*field == value) return static_cast<int>(r);
    return -1;
}

int TQXSGrid::FindRowByID(int id) const { return id == 0 ? -1 : FindRowBy(&TQXSGridRow::ID, id); }
int TQXSGrid::FindRowByTag(int value) const { return FindRowBy(&TQXSGridRow::Tag, value); }
int TQXSGrid::FindRowByTagA(int value) const { return FindRowBy(&TQXSGridRow::TagA, value); }
int TQXSGrid::FindRowByFlag(int value) const { return FindRowBy(&TQXSGridRow::Flag, value); }
int TQXSGrid::FindRowByFlags(int value) const { return FindRowBy(&TQXSGridRow::Flags, value); }

// Only the rows below the fixed ones can become the current row.
bool TQXSGrid::Locate(int TQXSGridRow::*field, int value) {
    int found = -1;
    for (int r = FixedRows(); r < RowCount() && found < 0; ++r)
        if (RowAt(r)->*field == value) found = r;
    if (found < 0) return false;
    SetRow(found);
    MakeVisible(found);
    return true;
}

bool TQXSGrid::LocateID(int id) { return Locate(&TQXSGridRow::ID, id); }
bool TQXSGrid::LocateTag(int tag) { return Locate(&TQXSGridRow::Tag, tag); }

// Rows under the fixed ones never become the current row from here.
bool TQXSGrid::GoTo(int aRow) {
    SetRow(aRow);
    return true;
}

bool TQXSGrid::First() { return Row() > FixedRows() && GoTo(FixedRows()); }
bool TQXSGrid::Prior() { return Row() > FixedRows() && GoTo(Row() - 1); }
bool TQXSGrid::Next() { return Row() < RowCount() - 1 && GoTo(Row() + 1); }
bool TQXSGrid::Last() { return Row() < RowCount() - 1 && GoTo(RowCount() - 1); }

// The top row steps down one row at a time, since rows differ in height.
void TQXSGrid::MakeVisible(int aRow) {
    if (aRow >= TopRow() + VisibleRowCount()) {
        while (aRow >= TopRow() + VisibleRowCount() && TopRow() < RowCount() - 1) SetTopRow(TopRow() + 1);
    } else if (aRow < TopRow()) {
        SetTopRow(aRow);
    }
}

bool TQXSGrid::IsRowVisible(int aRow) const { return aRow >= TopRow() && aRow <= TopRow() + VisibleRowCount(); }

// ---------------------------------------------------------------------------------------------
// Rows and columns

void TQXSGrid::SetRowCount(int value) {
    if (value > 0 && value != RowCount()) TStringGrid::SetRowCount(value);
}

void TQXSGrid::SetColCount(int value) {
    if (value > 0 && value != ColCount()) TStringGrid::SetColCount(value);
}

// However the counts change, through this class or the platform grid's setters, the records and
// their indents follow. The platform keeps what rows held before a shrink: they come back empty.
void TQXSGrid::SizeChanged(int oldColCount, int oldRowCount) {
    TStringGrid::SizeChanged(oldColCount, oldRowCount);
    for (int r = oldRowCount; r < RowCount(); ++r) {
        for (int c = 0; c < ColCount(); ++c) {
            SetCells(c, r, String());
            SetObjects(c, r, nullptr);
        }
    }
    FRecords.resize(static_cast<std::size_t>(RowCount()), NewRow());
    if (ColCount() == oldColCount) return;
    for (TQXSGridRow& row : FRecords)
        if (!row.LX.empty()) row.LX.resize(static_cast<std::size_t>(ColCount()), 0);
}

namespace {

// The item at `from` takes the place `to`, the ones between shifting by one.
template <typename T>
void MoveItem(std::vector<T>& items, int from, int to) {
    if (std::max(from, to) >= static_cast<int>(items.size())) return;
    const auto first = items.begin() + from, last = items.begin() + to;
    if (from < to) std::rotate(first, first + 1, last + 1);
    else std::rotate(last, first, first + 1);
}

}  // namespace

void TQXSGrid::RowMoved(int fromIndex, int toIndex) {
    MoveItem(FRecords, fromIndex, toIndex);
    TStringGrid::RowMoved(fromIndex, toIndex);
}

void TQXSGrid::ColumnMoved(int fromIndex, int toIndex) {
    for (TQXSGridRow& row : FRecords) MoveItem(row.LX, fromIndex, toIndex);
    TStringGrid::ColumnMoved(fromIndex, toIndex);
}

void TQXSGrid::CopyRow(int from, int to) {
    // As the platform's row lists assign, cell by cell: no list is kept for every row copied.
    for (int c = 0; c < ColCount(); ++c) {
        SetCells(c, to, Cells(c, from));
        SetObjects(c, to, Objects(c, from));
    }
    TQXSGridRow* source = RowAt(from);
    TQXSGridRow* target = RowAt(to);
    if (!source || !target) return;
    *target = *source;
    SetRowHeights(to, RowHeights(from));
}

void TQXSGrid::ClearRow(int aRow) {
    if (TQXSGridRow* row = RowAt(aRow)) *row = NewRow();
    for (int c = 0; c < ColCount(); ++c) {
        SetCells(c, aRow, String());
        SetObjects(c, aRow, nullptr);
    }
}

void TQXSGrid::AppendRows(int count) {
    if (count <= 0) return;
    BeginUpdate();
    SetRowCount(RowCount() + count);
    EndUpdate();
}

void TQXSGrid::InsertRow() {
    BeginUpdate();
    const int remembered = Row();
    SetRowCount(RowCount() + 1);
    for (int d = RowCount() - 1; d > Row(); --d) CopyRow(d - 1, d);
    ClearRow(Row());
    if (Row() == remembered && Row() + 1 < RowCount()) SetRow(Row() + 1);
    EndUpdate();
}

void TQXSGrid::InsertRows(int aRow, int count) {
    if (aRow < 0 || aRow >= RowCount() || count <= 0) return;
    BeginUpdate();
    const int remembered = Row() >= aRow ? Row() : -1;
    SetRowCount(RowCount() + count);
    for (int d = RowCount() - 1; d >= aRow + count; --d) CopyRow(d - count, d);
    for (int r = aRow; r < aRow + count; ++r) ClearRow(r);
    if (remembered >= 0 && Row() == remembered && Row() + count < RowCount()) SetRow(Row() + count);
    EndUpdate();
}

void TQXSGrid::RemoveRow() {
    BeginUpdate();
    if (RowCount() < 2) {
        ClearRow(0);
    } else {
        for (int r = Row() + 1; r < RowCount(); ++r) CopyRow(r, r - 1);
        SetRowCount(RowCount() - 1);
    }
    EndUpdate();
}

void TQXSGrid::RemoveRows(int aRow, int count) {
    if (aRow < 0 || aRow >= RowCount() || count <= 0) return;
    BeginUpdate();
    count = std::min(count, RowCount() - aRow);
    if (count < RowCount()) {
        for (int r = aRow; r < RowCount() - count; ++r) CopyRow(r + count, r);
        SetRowCount(RowCount() - count);
    } else {
        Clear();
    }
    EndUpdate();
}

void TQXSGrid::ExchangeRows(int aRow1, int aRow2) {
    TQXSGridRow* a = RowAt(aRow1);
    TQXSGridRow* b = RowAt(aRow2);
    if (aRow1 == aRow2 || !a || !b) return;
    for (int c = 0; c < ColCount(); ++c) {
        const String text = Cells(c, aRow1);
        TObject* object = Objects(c, aRow1);
        SetCells(c, aRow1, Cells(c, aRow2));
        SetObjects(c, aRow1, Objects(c, aRow2));
        SetCells(c, aRow2, text);
        SetObjects(c, aRow2, object);
    }
    std::swap(*a, *b);
}

int TQXSGrid::MoveRow(int fromRow, int toRow) {
    const int count = RowCount();
    if (toRow == fromRow || toRow == fromRow + 1 || fromRow < 0 || fromRow >= count || toRow < 0 || toRow > count)
        return fromRow;
    int source = fromRow;
    if (fromRow >= toRow) {
        InsertRows(toRow, 1);
        source = fromRow + 1;
    } else if (toRow < count) {
        InsertRows(toRow, 1);
    } else {
        SetRowCount(count + 1);
        toRow = RowCount() - 1;
    }
    CopyRow(source, toRow);
    RemoveRows(source, 1);
    return source < toRow ? toRow - 1 : toRow;
}

void TQXSGrid::AppendCols(int count) {
    BeginUpdate();
    SetColCount(ColCount() + count);
    EndUpdate();
}

// Column `from` takes the place of column `to`: indents first, then texts and objects.
void TQXSGrid::MoveCol(int from, int to) {
    for (TQXSGridRow& row : FRecords)
        if (!row.LX.empty()) row.LX[static_cast<std::size_t>(to)] = row.LX[static_cast<std::size_t>(from)];
    SetCols(to, Cols(from));
}

void TQXSGrid::ClearCol(int aCol) {
    for (TQXSGridRow& row : FRecords)
        if (!row.LX.empty()) row.LX[static_cast<std::size_t>(aCol)] = 0;
    Cols(aCol)->Clear();
}

void TQXSGrid::InsertCols(int aCol, int count) {
    if (aCol < 0 || aCol >= ColCount() || count <= 0) return;
    BeginUpdate();
    SetColCount(ColCount() + count);
    for (int d = ColCount() - 1; d >= aCol + count; --d) MoveCol(d - count, d);
    for (int c = aCol; c < aCol + count; ++c) ClearCol(c);
    EndUpdate();
}

void TQXSGrid::RemoveCol() {
    BeginUpdate();
    if (ColCount() < 2) {
        ClearCol(0);
    } else {
        for (int c = Col() + 1; c < ColCount(); ++c) MoveCol(c, c - 1);
        SetColCount(ColCount() - 1);
    }
    EndUpdate();
}

void TQXSGrid::RemoveCols(int aCol, int count) {
    if (aCol < 0 || aCol >= ColCount() || count <= 0) return;
    BeginUpdate();
    count = std::min(count, ColCount() - aCol);
    for (int c = aCol + count; c < ColCount(); ++c) MoveCol(c, c - count);
    SetColCount(ColCount() - count);
    EndUpdate();
}

void TQXSGrid::EndUpdate() {
    if (FUpdateCount > 0) --FUpdateCount;
    if (FUpdateCount == 0) Invalidate();
}

void TQXSGrid::EndUpdateAll() {
    FUpdateCount = 0;
    Invalidate();
}

void TQXSGrid::Clear() {
    ClearStrings();
    if (OnClear) OnClear(this);
    const TQXSGridRow* current = RowAt(Row());
    const bool empty = RowCount() == 1 && current && current->ID == 0 && current->Tag == 0 && current->TagA == 0 &&
                       current->Flag == 0 && current->Flags == 0 && !current->Rec &&
                       RowHeights(Row()) == DefaultRowHeight();
    int rows = 0;
    if (!empty) {
        rows = RowCount();
        SetRowCount(1);
        RemoveRow();
        SetRowHeights(0, DefaultRowHeight());
    }
    if (OnAfterClear) OnAfterClear(this, rows);
}

void TQXSGrid::RealignGrid() {
    const TAlign align = Align();
    if (Parent() && (align == alTop || align == alBottom || align == alClient)) {
        SetWidth(Width() - 1);
        Parent()->AlignControls();
    } else if (Parent() && (align == alLeft || align == alRight)) {
        SetHeight(Height() - 1);
        Parent()->AlignControls();
    }
    if (NotInUpdate()) Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Properties

void TQXSGrid::SetColorProperty(TColor& field, TColor value) {
    if (field == value) return;
    field = value;
    Invalidate();
}

void TQXSGrid::SetGapX(int value) {
    if (value == FGapX) return;
    FGapX = value;
    Invalidate();
}

void TQXSGrid::SetGapY(int value) {
    if (value == FGapY) return;
    FGapY = value;
    Invalidate();
}

void TQXSGrid::SetBorderColor(TColor value) {
    if (value == FBorderColor) return;
    FBorderColor = value;
    DrawBorder();
}

void TQXSGrid::SetShadow(bool value) {
    if (value == FShadow) return;
    FShadow = value;
    DrawBorder();
}

void TQXSGrid::SetShadowColor(TColor value) {
    if (value == FShadowColor) return;
    FShadowColor = value;
    DrawBorder();
}

void TQXSGrid::SetFlagsAsInt(bool value) {
    if (value == FFlagsAsInt) return;
    FFlagsAsInt = value;
    Invalidate();
}

void TQXSGrid::SetDDBeforeEolBold(bool value) {
    if (value == FDDBeforeEolBold) return;
    FDDBeforeEolBold = value;
    Invalidate();
}

void TQXSGrid::SetDDBeforeEolBoldAlways(bool value) {
    if (value == FDDBeforeEolBoldAlways) return;
    FDDBeforeEolBoldAlways = value;
    Invalidate();
}

// ---------------------------------------------------------------------------------------------
// The frame: painted over the platform's sunken edge with the non-client area.

void TQXSGrid::DrawBorder() {
    if (HasState(csLoading) || HasState(csReading) || !Parent()) return;
    Invalidate();
}

void TQXSGrid::PaintFrame() {
    if (HasState(csLoading) || HasState(csReading) || !Parent()) return;
    HWND window = Handle();
    HDC dc = GetWindowDC(window);
    RECT r = Rect(0, 0, Width(), Height());
    HBRUSH outer = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(Parent()->Color())));
    FrameRect(dc, &r, outer);
    DeleteObject(outer);
    if (FShadow) {
        HPEN pen = CreatePen(PS_SOLID, 1, static_cast<COLORREF>(ColorToRGB(FShadowColor)));
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, r.left + 3, r.bottom - 1, nullptr);
        LineTo(dc, r.right - 1, r.bottom - 1);
        LineTo(dc, r.right - 1, r.top + 2);
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    InflateRect(&r, -1, -1);
    HBRUSH inner = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(FBorderColor)));
    FrameRect(dc, &r, inner);
    DeleteObject(inner);
    ReleaseDC(window, dc);
}

// ---------------------------------------------------------------------------------------------
// Messages

void TQXSGrid::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_SIZE: {
        TStringGrid::Dispatch(message);
        if (OnResize) OnResize(this);
        if (LOWORD(static_cast<std::uintptr_t>(message.LParam)) != Width() && OnWidthChange) OnWidthChange(this);
        if (!FCellHints && !(ControlState() & csLButtonDown) && FUpdateCount == 0) {
            UpdateRowHeights(true);
            Repaint();
        }
        return;
    }
    case WM_KILLFOCUS:
        TStringGrid::Dispatch(message);
        ClearStrings();
        if (OnExit) OnExit(this);
        return;
    case WM_PAINT:
        // While updating the paint is swallowed: nothing drawn, nothing left to paint.
        if (FUpdateCount > 0) {
            message.Result = 0;
            return;
        }
        break;
    case WM_NCPAINT:
        TStringGrid::Dispatch(message);
        PaintFrame();
        return;
    case WM_NCMOUSEMOVE:
        TStringGrid::Dispatch(message);
        RemoveHint();
        return;
    case WM_VSCROLL: RemoveHint(); break;
    case CM_FONTCHANGED:
        // The platform grid's own handling is left out.
        message.Result = 1;
        if (!FCellHints) {
            UpdateRowHeights(false);
            Invalidate();
        }
        FLineHeight = Canvas()->TextHeight("Pp");
        return;
    case CM_MOUSEENTER:
        TStringGrid::Dispatch(message);
        if (Enabled() && !HasState(csDesigning) && OnMouseEnter) OnMouseEnter(this);
        return;
    case CM_MOUSELEAVE:
        TStringGrid::Dispatch(message);
        if (Enabled() && !HasState(csDesigning)) {
            RemoveHint();
            FHintCell = TGridCoord{-1, -1};
            if (OnMouseLeave) OnMouseLeave(this);
        }
        return;
    default: break;
    }
    TStringGrid::Dispatch(message);
}

void TQXSGrid::TopLeftChanged() {
    TStringGrid::TopLeftChanged();
    UpdateRowHeights(true);
    if (OnTopLeftChanged) OnTopLeftChanged(this);
}

void TQXSGrid::ColWidthsChanged() {
    TStringGrid::ColWidthsChanged();
    if (OnColWidthsChanged) OnColWidthsChanged(this);
}

// ---------------------------------------------------------------------------------------------
// Word wrap

bool TQXSGrid::TwoPartCell(int aRow, int aCol) const {
    return FDDBeforeEolBold && !IsTitle(aRow) && HasSecondPart(Cells(aCol, aRow));
}

void TQXSGrid::FillGsl(int aRow, int aCol, const String& text) {
    TCanvas* canvas = Canvas();
    SavedFontStyle saved(canvas);
    TFontStyles style = saved.Style();
    int width;
    if (IsTitle(aRow)) {
        width = ClientWidth() - 2 * FGapX;
        style += fsBold;
    } else {
        width = ColWidths(aCol) - 2 * FGapX - GetCellLX(aCol, aRow);
        style = IsBold(aRow) ? style + fsBold : style - fsBold;
        style = IsItalic(aRow) ? style + fsItalic : style - fsItalic;
    }
    canvas->Font()->SetStyle(style);
    if (width < canvas->TextWidth("W")) return;
    try {
        WrapText(text.empty() ? Cells(aCol, aRow) : text, width, false);
    } catch (...) {
        FGsl->Clear();
    }
}

void TQXSGrid::FillGsl2(int aRow, int aCol) {
    if (!TwoPartCell(aRow, aCol)) return FillGsl(aRow, aCol, String());
    TCanvas* canvas = Canvas();
    SavedFontStyle saved(canvas);
    const int width = ColWidths(aCol) - 2 * FGapX - GetCellLX(aCol, aRow);
    if (width < canvas->TextWidth("W")) return;
    canvas->Font()->SetStyle(saved.Style() + fsBold);
    try {
        WrapText(Cells(aCol, aRow), width, true);
    } catch (...) {
        FGsl->Clear();
    }
}

// Lays the text out into Gsl at the width in the canvas font: carriage returns out, trailing blanks
// off, a line per line feed, each broken where it overflows. A two-part text has its first line
// measured in the font as it is and the others without bold.
void TQXSGrid::WrapText(const String& text, int width, bool twoPart) {
    TCanvas* canvas = Canvas();
    const String source = TrimRight(WithoutCarriageReturns(text));
    FGsl->Clear();
    if (!twoPart && source.find('\n') == String::npos && canvas->TextWidth(source) <= width) {
        FGsl->Add(source);
        return;
    }
    std::size_t start = 0;
    for (int index = 0;; ++index) {
        const std::size_t end = source.find('\n', start);
        String line = source.substr(start, end == String::npos ? String::npos : end - start);
        if (twoPart && index == 1) canvas->Font()->SetStyle(canvas->Font()->Style() - fsBold);
        if (!line.empty() && static_cast<unsigned char>(line.back()) < 32) line.back() = ' ';
        BreakLine(line, width);
        if (end == String::npos) break;
        start = end + 1;
    }
    DropBlankLines();
}

// Breaks one source line into lines no wider than the width: after the last space before the
// character that overflows (a space that overflows ends its line), or without a space just before
// that character. Every line takes at least one character, however wide.
void TQXSGrid::BreakLine(String line, int width) {
    TCanvas* canvas = Canvas();
    if (canvas->TextWidth(line) <= width || UTF8Length(line) <= 1) {
        FGsl->Add(line);
        return;
    }
    while (!line.empty() && canvas->TextWidth(line) > width) {
        std::size_t afterSpace = 0;  // bytes up to and with the last space seen
        std::size_t take = line.size();
        for (std::size_t pos = 0; pos < line.size();) {
            const std::size_t next = pos + static_cast<std::size_t>(UTF8CharLength(line, pos));
            const bool space = line[pos] == ' ';
            if (space) afterSpace = next;
            if (canvas->TextWidth(line.substr(0, next)) > width) {
                take = (afterSpace == 0 || space) ? pos : afterSpace;
                if (take == 0) take = next;
                break;
            }
            pos = next;
        }
        FGsl->Add(line.substr(0, take));
        line.erase(0, take);
    }
    if (!line.empty()) FGsl->Add(line);
}

// Lines that are empty or hold only blanks go, wherever they stand.
void TQXSGrid::DropBlankLines() {
    for (int i = FGsl->Count() - 1; i >= 0; --i)
        if (Trim(FGsl->Strings(i)).empty()) FGsl->Delete(i);
}

// ---------------------------------------------------------------------------------------------
// Row heights

int TQXSGrid::CellHeight(int aRow, int aCol) {
    const String text = Cells(aCol, aRow);
    if (text.empty()) return DefaultRowHeight();
    FillGsl2(aRow, aCol);
    const int lines = FGsl->Count();
    FGsl->Clear();
    return lines == 0 ? DefaultRowHeight() : Canvas()->TextHeight(text) * lines + 2 * FGapY;
}

int TQXSGrid::CalcRowHeight(int aRow) {
    int height = DefaultRowHeight();
    if (aRow < 0 || aRow >= RowCount()) return height;
    for (int c = 0; c < ColCount(); ++c) height = std::max(height, CellHeight(aRow, c));
    return height;
}

int TQXSGrid::CalcCellHeight(int aRow, int aCol) {
    if (aRow < 0 || aRow >= RowCount() || aCol < 0 || aCol >= ColCount()) return DefaultRowHeight();
    return CellHeight(aRow, aCol);
}

void TQXSGrid::InitRowHeight(int aRow) {
    if (aRow < 0 || aRow >= RowCount()) return;
    const int height = CalcRowHeight(aRow);
    if (RowHeights(aRow) != height) SetRowHeights(aRow, height);
}

// While the heights change nothing is drawn; the counter is left at 0.
void TQXSGrid::UpdateRowHeights(bool visibleOnly) {
    if (HasState(csDesigning) || HasState(csLoading) || HasState(csReading)) return;
    ++FUpdateCount;
    try {
        const int first = visibleOnly ? TopRow() : 0;
        const int last = visibleOnly ? std::min(RowCount(), TopRow() + VisibleRowCount() + 2) : RowCount();
        for (int r = first; r < last; ++r) SetRowHeights(r, CalcRowHeight(r));
    } catch (...) {
        FUpdateCount = 0;
        throw;
    }
    FUpdateCount = 0;
}

void TQXSGrid::UpdateAndMakeVisible(bool visibleOnly) {
    if (GetRowID(0) == 0) return;
    UpdateRowHeights(visibleOnly);
    MakeVisible(Row());
}

void TQXSGrid::SetCellText(int aCol, int aRow, const String& text) {
    SetCells(aCol, aRow, text);
    if (aRow < RowCount()) SetRowHeights(aRow, CalcRowHeight(aRow));
}

// ---------------------------------------------------------------------------------------------
// Cell drawing

void TQXSGrid::DrawCell(int aCol, int aRow, const TRect& rect, TGridDrawState state) {
    if (FUpdateCount > 0) return;
    if (OnDrawCell) {
        try {
            OnDrawCell(this, aCol, aRow, rect, state);
        } catch (...) {
            // The cell stays as drawn so far.
        }
    } else if (DefaultDrawing()) {
        TStringGrid::DrawCell(aCol, aRow, rect, state);
    }
}

int TQXSGrid::LineLeft(int aRow, int aCol, const TRect& rect, TTOTextPosition position, const String& line) {
    if (IsLeftPosition(position)) return rect.left + FGapX + GetCellLX(aCol, aRow);
    const int width = Canvas()->TextWidth(line);
    if (IsCenterPosition(position)) return rect.left + HalfDown(rect.Width() - width);
    return rect.right - FGapX - width;
}

int TQXSGrid::LinesTop(const TRect& rect, TTOTextPosition position, int lineCount, int lineHeight) const {
    if (IsTopPosition(position)) return rect.top + FGapY;
    if (IsMiddlePosition(position)) return rect.top + HalfDown(rect.Height() - lineHeight * lineCount);
    return rect.bottom - FGapY - lineCount * lineHeight;
}

// Draws the lines of Gsl; from line secondPart on (when it is 0 or more) in the second part's
// style, the lines before it in the first part's.
void TQXSGrid::DrawLines(int aRow, int aCol, const TRect& rect, TTOTextPosition position, int lineCount,
                         int secondPart) {
    TCanvas* canvas = Canvas();
    const TFontStyles style = canvas->Font()->Style();
    const int oldMode = SetBkMode(canvas->Handle(), TRANSPARENT);
    const int top = LinesTop(rect, position, lineCount, FLineHeight);
    for (int i = 0; i < FGsl->Count(); ++i) {
        if (secondPart >= 0) {
            const bool first = i < secondPart;
            canvas->Font()->SetStyle(first ? (FDDBeforeEolBold ? style + fsBold : style) : style - fsBold);
            canvas->Font()->SetColor(first ? FDDBeforeEolColor : FDDAfterEolColor);
        }
        const String line = FGsl->Strings(i);
        canvas->TextOut(LineLeft(aRow, aCol, rect, position, line), top + i * FLineHeight, line);
    }
    SetBkMode(canvas->Handle(), oldMode);
}

void TQXSGrid::DrawCellText(int aRow, int aCol, const TRect& rect, TTOTextPosition position, bool fill,
                            const String& text, int lineCount) {
    if (fill) FillGsl(aRow, aCol, text);
    DrawLines(aRow, aCol, rect, position, lineCount != 0 ? lineCount : FGsl->Count(), -1);
    if (fill) FGsl->Clear();
}

// The first line of Gsl with which the part of the cell after its first line feed begins; -1 when
// none does.
int TQXSGrid::SecondPartLine(int aRow, int aCol) const {
    const String text = Cells(aCol, aRow);
    const std::size_t lf = text.find('\n');
    const String second = lf == String::npos ? text : text.substr(lf + 1);
    for (int i = 0; i < FGsl->Count(); ++i) {
        const String line = FGsl->Strings(i);
        if (!line.empty() && second.compare(0, line.size(), line) == 0) return i;
    }
    return -1;
}

void TQXSGrid::DrawCellText2(int aRow, int aCol, const TRect& rect, TTOTextPosition position, bool fill) {
    TCanvas* canvas = Canvas();
    const TColor color = canvas->Font()->Color();
    SavedFontStyle saved(canvas);
    if (IsTitle(aRow)) {
        DrawCellText(aRow, aCol, rect, position, fill, String(), 0);
    } else if (HasSecondPart(Cells(aCol, aRow))) {
        if (fill) FillGsl2(aRow, aCol);
        const int second = SecondPartLine(aRow, aCol);
        if (second < 0) {
            DrawCellText(aRow, aCol, rect, position, fill, String(), 0);
        } else {
            DrawLines(aRow, aCol, rect, position, FGsl->Count(), second);
            if (fill) FGsl->Clear();
        }
    } else {
        canvas->Font()->SetColor(FDDBeforeEolColor);
        if (FDDBeforeEolBold && FDDBeforeEolBoldAlways) canvas->Font()->SetStyle(saved.Style() + fsBold);
        DrawCellText(aRow, aCol, rect, position, fill, String(), 0);
    }
    canvas->Font()->SetColor(color);
}

TColor TQXSGrid::GetGColor(int aRow, TColor color) const {
    if (aRow < 0 || aRow >= RowCount() || DefaultRowHeight() <= 0 || RowHeights(aRow) == DefaultRowHeight())
        return color;
    const TColor rgb = ColorToRGB(color);
    TQXHSLColor hsl;
    hsl.R = GetRValue(static_cast<DWORD>(rgb));
    hsl.G = GetGValue(static_cast<DWORD>(rgb));
    hsl.B = GetBValue(static_cast<DWORD>(rgb));
    qxRGBToHSL(hsl);
    hsl.L = std::min(0.96, hsl.L + static_cast<double>(RowHeights(aRow)) / DefaultRowHeight() * 0.02);
    qxHSLToRGB(hsl);
    return static_cast<TColor>(RGB(hsl.R, hsl.G, hsl.B));
}

void TQXSGrid::DrawWhenEmpty(const TRect& rect) {
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(Rect(rect.left, rect.top, rect.right + 1, rect.bottom + 1));
}

// ---------------------------------------------------------------------------------------------
// Type-ahead, find, row change

bool TQXSGrid::SearchableRow(int aRow, bool includeTitles) const { return includeTitles || !IsTitle(aRow); }

bool TQXSGrid::BeginsWith(const String& text, const String& prefix) const {
    return !prefix.empty() && AnsiSameText(UTF8Copy(text, 1, UTF8Length(prefix)), prefix);
}

bool TQXSGrid::Contains(const String& text, const String& part) const {
    return !part.empty() && Pos(AnsiUpperCase(part), AnsiUpperCase(text)) > 0;
}

bool TQXSGrid::FCheckSearchContext(const String& text, int count) const {
    if (FSearchStr.empty()) return false;
    if (FSearchAsFind) return Contains(text, FSearchStr);
    return AnsiSameText(UTF8Copy(text, 1, count), FSearchStr);
}

void TQXSGrid::SetSearchStr(const String& value) {
    FSearchStr = value;
    if (OnSearchStrChange) OnSearchStrChange(this);
}

// The first row (under the fixed ones) whose search cell matches the typed text becomes the current
// row and is repainted with its mark.
bool TQXSGrid::TypeAheadScan(int count) {
    for (int r = FixedRows(); r < RowCount(); ++r) {
        if (!SearchableRow(r, FSearchInTitle) || !FCheckSearchContext(Cells(SearchCol, r), count)) continue;
        if (r != Row()) {
            SetRow(r);
            MakeVisible(r);
        }
        InvalidateRow(Row());
        return true;
    }
    return false;
}

void TQXSGrid::KeyPress(char32_t& key) {
    if (OnKeyPress) OnKeyPress(this, key);
    if (GetCurrentID() != 0 && !FDisableFindSearch && SearchCol >= 0 && SearchCol < ColCount()) {
        bool changed = false;
        if (key == 8) {
            key = 0;
            if (!FSearchStr.empty()) {
                const int length = UTF8Length(FSearchStr);
                SetSearchStr(UTF8Copy(FSearchStr, 1, length - 1));
                changed = true;
            }
        } else if (key >= 32) {
            SetSearchStr(FSearchStr + UnicodeToUTF8(key));
            key = 0;
            changed = true;
        }
        if (changed && !FSearchStr.empty() && !TypeAheadScan(UTF8Length(FSearchStr))) {
            // Nothing begins so: the last character typed starts a new search.
            SetSearchStr(UTF8Copy(FSearchStr, UTF8Length(FSearchStr), 1));
            TypeAheadScan(1);
        }
    }
    TStringGrid::KeyPress(key);
}

// The first row below the current one whose search cell begins with (or contains) the text.
bool TQXSGrid::FindBelow(bool prefix, const String& text, bool includeTitles) {
    for (int r = Row() + 1; r < RowCount(); ++r) {
        if (!SearchableRow(r, includeTitles)) continue;
        const String cell = Cells(SearchCol, r);
        if (prefix ? BeginsWith(cell, text) : Contains(cell, text)) {
            SetRow(r);
            MakeVisible(r);
            return true;
        }
    }
    return false;
}

void TQXSGrid::KeyDown(WORD& key, TShiftState shift) {
    RemoveHint();
    const int lastFull = TopRow() + VisibleRowCount() - 1;
    const bool outOfView = Row() < TopRow() || Row() > lastFull;
    switch (key) {
    case VK_BACK: {
        // Others see no key, but the character still comes to the type-ahead: on Windows the key
        // message's character is already on its way when the key is taken away.
        WORD none = 0;
        if (OnKeyDown) OnKeyDown(this, none, shift);
        TStringGrid::KeyDown(none, shift);
        return;
    }
    case VK_PRIOR:
    case VK_UP:
        if (outOfView) SetRow(TopRow());
        ClearStrings();
        break;
    case VK_NEXT:
    case VK_DOWN:
        if (outOfView) SetRow(std::clamp(lastFull, FixedRows(), RowCount() - 1));
        ClearStrings();
        break;
    case VK_HOME:
    case VK_END:
    case VK_LEFT:
    case VK_RIGHT: ClearStrings(); break;
    case VK_F3:
        if (GetCurrentID() == 0 || FDisableFindSearch) break;
        if (!FSearchStr.empty() && !FSearchAsFind) {
            key = 0;
            AfterFindSearch(FindBelow(true, FSearchStr, FSearchInTitle));
        } else if (!FndStr.empty() || (!FSearchStr.empty() && FSearchAsFind)) {
            key = 0;
            AfterFindSearch(FindBelow(false, FndStr.empty() ? FSearchStr : FndStr, FFindInTitle));
        }
        break;
    default: break;
    }
    if (OnKeyDown) OnKeyDown(this, key, shift);
    TStringGrid::KeyDown(key, shift);
}

void TQXSGrid::FindString() {
    if (FDisableFindSearch || FndStr.empty()) return;
    bool found = false;
    for (int r = FixedRows(); r < RowCount() && !found; ++r) {
        if (!SearchableRow(r, FFindInTitle) || !Contains(Cells(SearchCol, r), FndStr)) continue;
        found = true;
        if (r == Row()) {
            InvalidateRow(r);
        } else {
            SetRow(r);
            MakeVisible(r);
        }
    }
    AfterFindSearch(found);
}

void TQXSGrid::AfterFindSearch(bool found) {
    if (OnAfterFindSearch) OnAfterFindSearch(this, found);
    if (found) return;
    ClearStrings();
    Invalidate();
}

void TQXSGrid::ClearStrings() {
    FndStr.clear();
    if (!FSearchStr.empty()) SetSearchStr(String());
}

void TQXSGrid::ClearLike() {
    LikeStr.clear();
    Invalidate();
}

bool TQXSGrid::SelectCell(int aCol, int aRow) {
    const bool allowed = TStringGrid::SelectCell(aCol, aRow);
    if (allowed && aRow != Row()) FPrevRow = Row();
    return allowed;
}

// Raised each time the platform grid focuses a cell; a row change also after a move within the row
// that was changed to.
void TQXSGrid::Click() {
    if (OnClick) OnClick(this);
    if (FPrevRow != Row() && OnRowChange) OnRowChange(this);
}

// ---------------------------------------------------------------------------------------------
// Mouse, wheel, dragging

void TQXSGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (!Enabled() || HasState(csDesigning)) return;
    if (CanFocus()) SetFocus();
    RemoveHint();
    ClearStrings();
    if (RowCount() > 1 && (button == mbLeft || FRightClickSelect)) {
        // The rows of a fixed header never become the current row.
        const int row = MouseCoord(x, y).Y;
        if (row >= FixedRows() && row < RowCount()) SetRow(row);
    }
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
    FMouseDownPoint = Point(x, y);
    if (button == mbLeft && (shift & ssDouble)) DblClick();
}

void TQXSGrid::MouseMove(TShiftState shift, int x, int y) {
    if (!Enabled() || HasState(csDesigning)) return;
    if (!Dragging()) {
        FHintCell = MouseCoord(x, y);
        if (FCellHints) DoHint(x, y);
    }
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
    const bool farEnough =
        std::abs(x - FMouseDownPoint.x) > kDragThreshold || std::abs(y - FMouseDownPoint.y) > kDragThreshold;
    if (!Dragging() && FDragEnable && DragKind() == dkDrag && DragMode() == dmManual && (shift & ssLeft) &&
        GetCurrentID() != 0 && farEnough)
        BeginDrag(true);
}

void TQXSGrid::MouseUp(TMouseButton, TShiftState, int, int) {
    if (Enabled() && !HasState(csDesigning) && Dragging()) EndDrag(true);
}

void TQXSGrid::DblClick() {
    if (!HasState(csDesigning)) {
        RemoveHint();
        Application->ProcessMessages();
    }
    if (OnDblClick) OnDblClick(this);
}

void TQXSGrid::DragDrop(TObject* source, int x, int y) {
    TStringGrid::DragDrop(source, x, y);
    if (Enabled() && !HasState(csDesigning)) Invalidate();
}

bool TQXSGrid::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
    ClearStrings();
    const int lastFull = TopRow() + VisibleRowCount() - 1;
    if (Row() < TopRow() || Row() > lastFull) SetRow(std::clamp(lastFull, FixedRows(), RowCount() - 1));
    return TStringGrid::DoMouseWheelDown(shift, mousePos);
}

bool TQXSGrid::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
    ClearStrings();
    if (Row() < TopRow() || Row() > TopRow() + VisibleRowCount() - 1) SetRow(TopRow());
    return TStringGrid::DoMouseWheelUp(shift, mousePos);
}

// ---------------------------------------------------------------------------------------------
// Sorting

namespace {

// Sorts the positions by their rows' keys in the comparison's order. Each pass splits them around
// the key of a random one into those before it, those equal to it and those after it; the smaller
// outer part is sorted by recursion and the larger one by the loop, so equal keys cost one pass and
// the depth stays below log2 of the rows.
template <typename Key, typename Compare>
void QuickSortPositions(std::vector<int>& order, const std::vector<Key>& keys, int first, int last,
                        const Compare& compare) {
    auto at = [](int position) { return static_cast<std::size_t>(position); };
    auto keyAt = [&](int position) -> const Key& { return keys[at(order[at(position)])]; };
    auto swap = [&](int a, int b) { std::swap(order[at(a)], order[at(b)]); };
    while (first < last) {
        const Key& pivot = keyAt(first + Random(last - first));
        // first..less-1 come before the pivot, less..next-1 equal it, greater+1..last come after.
        int less = first, next = first, greater = last;
        while (next <= greater) {
            const int side = compare(keyAt(next), pivot);
            if (side < 0) swap(less++, next++);
            else if (side > 0) swap(next, greater--);
            else ++next;
        }
        if (less - first < last - greater) {
            QuickSortPositions(order, keys, first, less - 1, compare);
            first = greater + 1;
        } else {
            QuickSortPositions(order, keys, greater + 1, last, compare);
            last = less - 1;
        }
    }
}

// Brings the rows into the order, row `first` + p taking the row that was at `first` + order[p]; each
// exchange puts one row in its place.
void ApplyOrder(TQXSGrid& grid, int first, const std::vector<int>& order) {
    const std::size_t count = order.size();
    std::vector<int> rowAt(count), placeOf(count);  // the original row at a place, the place of a row
    for (std::size_t p = 0; p < count; ++p) rowAt[p] = placeOf[p] = static_cast<int>(p);
    for (std::size_t p = 0; p < count; ++p) {
        const int wanted = order[p];
        const int from = placeOf[static_cast<std::size_t>(wanted)];
        if (from == static_cast<int>(p)) continue;
        grid.ExchangeRows(first + static_cast<int>(p), first + from);
        const int displaced = rowAt[p];
        rowAt[static_cast<std::size_t>(from)] = displaced;
        placeOf[static_cast<std::size_t>(displaced)] = from;
        rowAt[p] = wanted;
        placeOf[static_cast<std::size_t>(wanted)] = static_cast<int>(p);
    }
}

// Sorts the rows first..last: each row's key is built once, the order found on the keys, and the
// rows moved into it through ExchangeRows, at most one exchange per row.
template <typename KeyOf, typename Compare>
void SortRowRange(TQXSGrid& grid, int first, int last, const KeyOf& keyOf, const Compare& compare) {
    using Key = decltype(keyOf(first));
    std::vector<Key> keys;
    keys.reserve(static_cast<std::size_t>(last - first + 1));
    for (int row = first; row <= last; ++row) keys.push_back(keyOf(row));
    std::vector<int> order(keys.size());
    for (std::size_t p = 0; p < order.size(); ++p) order[p] = static_cast<int>(p);
    QuickSortPositions(order, keys, 0, static_cast<int>(order.size()) - 1, compare);
    ApplyOrder(grid, first, order);
}

// The sort of every row range of the grid by the key and the comparison.
template <typename KeyOf, typename Compare>
std::function<void(int, int)> RowSorter(TQXSGrid& grid, KeyOf keyOf, Compare compare) {
    return [&grid, keyOf, compare](int first, int last) { SortRowRange(grid, first, last, keyOf, compare); };
}

// The order of text keys by the locale's rules, and of integer keys by value, either way round.
auto TextOrder(bool ignoreCase, bool descending) {
    return [ignoreCase, direction = descending ? -1 : 1](const String& a, const String& b) {
        return direction * (ignoreCase ? AnsiCompareText(a, b) : AnsiCompareStr(a, b));
    };
}

auto IntegerOrder(bool descending) {
    return [direction = descending ? -1 : 1](int a, int b) { return direction * ((a > b) - (a < b)); };
}

String CellOrEmpty(const TQXSGrid& grid, int aCol, int aRow) {
    if (aCol < 0 || aCol >= grid.ColCount() || aRow < 0 || aRow >= grid.RowCount()) return String();
    return grid.Cells(aCol, aRow);
}

// The items of a list separated by ";", split as a string list splits lines: a final ";" adds no
// item.
std::vector<String> ListItems(const String& list) {
    std::vector<String> items;
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t end = list.find(';', start);
        items.push_back(list.substr(start, end == String::npos ? String::npos : end - start));
        if (end == String::npos) break;
        start = end + 1;
    }
    return items;
}

// One column of a composite key: its width, or its type letter.
struct KeyColumn {
    int Col = 0;
    int Width = 0;
    char Type = 0;
};

// Pairs of the two lists whose items are both valid; none when the lists differ in length.
std::vector<KeyColumn> KeyColumns(const String& cols, const String& second, bool typed) {
    const std::vector<String> colItems = ListItems(cols), secondItems = ListItems(second);
    std::vector<KeyColumn> columns;
    if (colItems.size() != secondItems.size()) return columns;
    for (std::size_t i = 0; i < colItems.size(); ++i) {
        KeyColumn column;
        if (!TryStrToInt(colItems[i], column.Col)) continue;
        if (typed) {
            const String type = Trim(secondItems[i]);
            if (type.empty()) continue;
            column.Type = static_cast<char>(std::toupper(static_cast<unsigned char>(type[0])));
        } else if (!TryStrToInt(secondItems[i], column.Width)) {
            continue;
        }
        columns.push_back(column);
    }
    return columns;
}

// The text padded on the right with blanks to the width in characters, or cut to it.
String FitRight(const String& text, int width) {
    const int length = UTF8Length(text);
    if (length >= width) return UTF8Copy(text, 1, width);
    return text + String(static_cast<std::size_t>(width - length), ' ');
}

String FixedWidthKey(const TQXSGrid& grid, const std::vector<KeyColumn>& columns, int aRow) {
    String key;
    for (const KeyColumn& column : columns) key += FitRight(CellOrEmpty(grid, column.Col, aRow), column.Width);
    return key;
}

constexpr int kIntegerKeyWidth = 11;
constexpr int kTextKeyWidth = 256;

// A date as "yyyymmdd"; a text that is no date as the day 0, before every date.
String DateKey(const String& text) {
    TDateTime date = 0;
    if (!TryStrToDate(qxNormalizeDateText(Trim(text)), date)) date = 0;
    return FormatDateTime("yyyymmdd", date);
}

String IntegerKey(const String& text) {
    const String trimmed = Trim(text);
    const int length = UTF8Length(trimmed);
    if (length >= kIntegerKeyWidth) return trimmed;
    return String(static_cast<std::size_t>(kIntegerKeyWidth - length), '0') + trimmed;
}

String TypedKey(const TQXSGrid& grid, const std::vector<KeyColumn>& columns, int aRow) {
    String key;
    for (const KeyColumn& column : columns) {
        const String cell = CellOrEmpty(grid, column.Col, aRow);
        if (column.Type == 'D') key += DateKey(cell);
        else if (column.Type == 'I') key += IntegerKey(cell);
        else key += FitRight(TrimRight(cell), kTextKeyWidth);
    }
    return TrimRight(key);
}

// Shows a cursor on the screen while the rows move, and puts the old one back.
class SortCursor {
public:
    explicit SortCursor(TCursor cursor) {
        if (cursor == crDefault) return;
        FOldCursor = Screen->Cursor();
        FCursorSet = true;
        Screen->SetCursor(cursor);
    }
    ~SortCursor() { Restore(); }
    SortCursor(const SortCursor&) = delete;
    SortCursor& operator=(const SortCursor&) = delete;
    void Restore() {
        if (FCursorSet) Screen->SetCursor(FOldCursor);
        FCursorSet = false;
    }

private:
    TCursor FOldCursor = crDefault;
    bool FCursorSet = false;
};

// Puts the grid's update level back as the caller had it, also when the sort throws.
class UpdateLevel {
public:
    explicit UpdateLevel(int& updateCount) : FUpdateCount(updateCount), FLevel(updateCount) { ++FUpdateCount; }
    ~UpdateLevel() { FUpdateCount = FLevel; }
    UpdateLevel(const UpdateLevel&) = delete;
    UpdateLevel& operator=(const UpdateLevel&) = delete;

private:
    int& FUpdateCount;
    int FLevel;
};

}  // namespace

void TQXSGrid::SortRows(const std::function<void(int first, int last)>& sort, TCursor cursor) {
    if (RowCount() < 2) return;
    SortCursor shown(cursor);
    Randomize();
    sort(FixedRows(), RowCount() - 1);
}

// The caller's update level survives the sort: a sort inside BeginUpdate leaves the grid
// updating, and only a sort outside one repaints. The heights stay with the places, not the rows.
void TQXSGrid::SortRange(const std::function<void(int first, int last)>& sort, int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, RowCount() - 1);
    if (first >= last) return;
    const int level = FUpdateCount;
    {
        UpdateLevel updating(FUpdateCount);
        sort(first, last);
        UpdateRowHeights(true);
    }
    if (level == 0) Invalidate();
}

void TQXSGrid::SortBy(int aCol, bool ignoreCase, bool descending, TCursor cursor) {
    SortRows([=, this](int first, int last) { QuickSort(aCol, ignoreCase, descending, first, last); }, cursor);
}

void TQXSGrid::SortInt(int aCol, bool descending, TCursor cursor) {
    SortRows([=, this](int first, int last) { QuickSortInt(aCol, descending, first, last); }, cursor);
}

void TQXSGrid::SortByTag(bool descending, TCursor cursor) {
    SortRows([=, this](int first, int last) { QuickSortTag(descending, first, last); }, cursor);
}

void TQXSGrid::SortByCols(const String& cols, const String& widths, bool ignoreCase, bool descending,
                          TCursor cursor) {
    SortRows([&, this](int first, int last) { QuickSortCols(cols, widths, ignoreCase, descending, first, last); },
             cursor);
}

void TQXSGrid::SortByTypedCols(const String& cols, const String& types, bool ignoreCase, bool descending,
                               TCursor cursor) {
    SortRows([&, this](int first, int last) { QuickSortTypedCols(cols, types, ignoreCase, descending, first, last); },
             cursor);
}

void TQXSGrid::QuickSort(int aCol, bool ignoreCase, bool descending, int first, int last) {
    auto key = [this, aCol](int row) { return CellOrEmpty(*this, aCol, row); };
    SortRange(RowSorter(*this, key, TextOrder(ignoreCase, descending)), first, last);
}

void TQXSGrid::QuickSortInt(int aCol, bool descending, int first, int last) {
    auto key = [this, aCol](int row) { return StrToIntDef(CellOrEmpty(*this, aCol, row), 0); };
    SortRange(RowSorter(*this, key, IntegerOrder(descending)), first, last);
}

void TQXSGrid::QuickSortTag(bool descending, int first, int last) {
    auto key = [this](int row) { return GetRowTag(row); };
    SortRange(RowSorter(*this, key, IntegerOrder(descending)), first, last);
}

void TQXSGrid::QuickSortCols(const String& cols, const String& widths, bool ignoreCase, bool descending, int first,
                             int last) {
    auto key = [this, columns = KeyColumns(cols, widths, false)](int row) { return FixedWidthKey(*this, columns, row); };
    SortRange(RowSorter(*this, key, TextOrder(ignoreCase, descending)), first, last);
}

void TQXSGrid::QuickSortTypedCols(const String& cols, const String& types, bool ignoreCase, bool descending,
                                  int first, int last) {
    auto key = [this, columns = KeyColumns(cols, types, true)](int row) { return TypedKey(*this, columns, row); };
    SortRange(RowSorter(*this, key, TextOrder(ignoreCase, descending)), first, last);
}

String TQXSGrid::SumColsText(const String& cols, const String& widths, int aRow) const {
    return FixedWidthKey(*this, KeyColumns(cols, widths, false), aRow);
}

String TQXSGrid::SumTypedColsText(const String& cols, const String& types, int aRow) const {
    return TypedKey(*this, KeyColumns(cols, types, true), aRow);
}

// ---------------------------------------------------------------------------------------------
// Cell hints

bool TQXSGrid::HintVisible() const { return FHint && FHint->HandleAllocated(); }

void TQXSGrid::RemoveHint() {
    if (HintVisible()) FHint->ReleaseHandle();
}

void TQXSGrid::DoHint(int, int) {
    if (FHintCell.X < 0 || FHintCell.Y < 0) {
        RemoveHint();
        return;
    }
    const TRect cell = CellRect(FHintCell.X, FHintCell.Y);
    const TRect space(cell.left, cell.top, cell.right - FGapX, cell.bottom - FGapY);
    const String text = Cells(FHintCell.X, FHintCell.Y);
    RECT measured = space;
    DrawTextA(Canvas()->Handle(), text.c_str(), -1, &measured, DT_CALCRECT);
    const bool overflows =
        measured.right - measured.left > space.Width() || measured.bottom - measured.top > space.Height();
    if (!overflows || HasState(csDesigning)) {
        RemoveHint();
        return;
    }
    try {
        ActivateCellHint(cell, text);
    } catch (...) {
        // The hint is simply not shown.
    }
}

void TQXSGrid::ActivateCellHint(const TRect& cell, const String& text) {
    FHint->SetColor(FHintCell.Y == Row() ? qxCurrentRowHintColor : qxHintColor);
    FHint->Canvas()->Font()->Assign(Canvas()->Font());
    SetHint(text);
    TRect hint = FHint->CalcHintRect(Screen->Width() * 2 / 3, text, nullptr);
    const TPoint origin = ClientToScreen(cell.TopLeft());
    OffsetRect(hint, origin.x, origin.y);
    if (hint.right > Screen->Width()) OffsetRect(hint, Screen->Width() - hint.right, 0);
    if (hint.bottom > Screen->Height()) OffsetRect(hint, 0, Screen->Height() - hint.bottom);
    if (HintVisible() && FHint->Left() == hint.left && FHint->Top() == hint.top) return;
    FHint->PaintHook = OnPaintCellHint;
    FHint->ActivateHint(hint, OnPaintCellHint ? String() : text);
}

// ---------------------------------------------------------------------------------------------
// Marking what is looked for

bool TQXSGrid::CanMark(int aCol, TTOTextPosition position) const {
    return FGsl->Count() >= 1 && aCol == SearchCol && Focused() && IsMarkPosition(position);
}

// Draws the characters of each line that equal the text, inside lines and across the breaks
// between them. Lines from secondPart on (when it is 0 or more) are measured and drawn without
// bold, the ones before it in bold.
void TQXSGrid::DrawMatches(int aRow, int aCol, const TRect& rect, TTOTextPosition position, const String& text,
                           int secondPart) {
    if (text.empty()) return;
    TCanvas* canvas = Canvas();
    SavedFontStyle saved(canvas);
    FLineHeight = canvas->TextHeight("Pp");
    const int count = FGsl->Count();
    const int length = UTF8Length(text);
    const int top = LinesTop(rect, position, count, FLineHeight);
    auto styleLine = [&](int r) {
        if (secondPart >= 0) canvas->Font()->SetStyle(r < secondPart ? saved.Style() + fsBold : saved.Style() - fsBold);
    };
    // Draws the part of line r from its byte `from` on, `bytes` long, where it stands in the line.
    auto drawPiece = [&](int r, std::size_t from, std::size_t bytes) {
        styleLine(r);
        const String line = FGsl->Strings(r);
        const int x = LineLeft(aRow, aCol, rect, position, line) + canvas->TextWidth(line.substr(0, from));
        canvas->TextOut(x, top + r * FLineHeight, line.substr(from, bytes));
    };
    for (int r = 0; r < count; ++r) {
        const String line = FGsl->Strings(r);
        const std::vector<std::size_t> starts = CharStarts(line);
        const int chars = static_cast<int>(starts.size()) - 1;
        for (int k = 0; k + length <= chars; ++k) {
            const std::size_t from = starts[static_cast<std::size_t>(k)];
            const std::size_t bytes = starts[static_cast<std::size_t>(k + length)] - from;
            if (AnsiSameText(line.substr(from, bytes), text)) drawPiece(r, from, bytes);
        }
    }
    for (int r = 1; r < count; ++r) {
        const String previous = FGsl->Strings(r - 1);
        const String line = FGsl->Strings(r);
        for (int tailLength = 1; tailLength < length; ++tailLength) {
            const String head = UTF8Copy(text, 1, length - tailLength);
            const String tail = UTF8Copy(text, length - tailLength + 1, tailLength);
            const int previousChars = UTF8Length(previous);
            if (!BeginsWith(line, tail) || previousChars < length - tailLength) continue;
            const String previousEnd = UTF8Copy(previous, previousChars - (length - tailLength) + 1, length);
            if (!AnsiSameText(previousEnd, head)) continue;
            const std::size_t headFrom = previous.size() - previousEnd.size();
            drawPiece(r - 1, headFrom, previousEnd.size());
            drawPiece(r, 0, UTF8Copy(line, 1, tailLength).size());
        }
    }
}

void TQXSGrid::DrawFindLike(int aRow, int aCol, const TRect& rect, TTOTextPosition position, const String& text) {
    if (CanMark(aCol, position)) DrawMatches(aRow, aCol, rect, position, text, -1);
}

void TQXSGrid::DrawFindLike2(int aRow, int aCol, const TRect& rect, TTOTextPosition position, const String& text) {
    if (!FDDBeforeEolBold) return DrawFindLike(aRow, aCol, rect, position, text);
    if (!CanMark(aCol, position)) return;
    DrawMatches(aRow, aCol, rect, position, text, SecondPartLine(aRow, aCol));
}

// The text to mark in the current row: the find text, or the typed text when it is searched
// anywhere in the cell; empty when the cell holds neither.
String TQXSGrid::FoundText(int aRow, int aCol) const {
    const String cell = Cells(aCol, aRow);
    if (!Contains(cell, FndStr) && !(FSearchAsFind && Contains(cell, FSearchStr))) return String();
    return FSearchAsFind && !FSearchStr.empty() ? FSearchStr : FndStr;
}

void TQXSGrid::DrawStrings(int aRow, int aCol, const TRect& rect, TTOTextPosition position) {
    if (!CanMark(aCol, position) || aRow != Row()) return;
    TCanvas* canvas = Canvas();
    MarkColours colours(canvas, FFndStrBrushColor, FFndStrFontColor);
    const String first = FGsl->Strings(0);
    if (!FSearchAsFind && BeginsWith(first, FSearchStr)) {
        colours.SetMode(FFndStrBrushColor);
        const int lineHeight = IsMiddlePosition(position) ? canvas->TextHeight("Pp") : FLineHeight;
        const int top = LinesTop(rect, position, FGsl->Count(), lineHeight);
        canvas->TextOut(LineLeft(aRow, aCol, rect, position, first), top, UTF8Copy(first, 1, UTF8Length(FSearchStr)));
        return;
    }
    const String found = FoundText(aRow, aCol);
    if (found.empty()) return;
    colours.SetMode(FFndStrBrushColor);
    DrawFindLike(aRow, aCol, rect, position, found);
}

void TQXSGrid::DrawStrings2(int aRow, int aCol, const TRect& rect, TTOTextPosition position) {
    TCanvas* canvas = Canvas();
    if (!FSearchAsFind) {
        // The typed prefix lies in the first part, drawn bold.
        SavedFontStyle saved(canvas);
        if (FDDBeforeEolBold) canvas->Font()->SetStyle(saved.Style() + fsBold);
        DrawStrings(aRow, aCol, rect, position);
        return;
    }
    if (!CanMark(aCol, position) || aRow != Row()) return;
    const String cell = Cells(aCol, aRow);
    if (!Contains(cell, FndStr) && !Contains(cell, FSearchStr)) return;
    MarkColours colours(canvas, FFndStrBrushColor, FFndStrFontColor);
    colours.SetMode(FFndStrBrushColor);
    DrawFindLike2(aRow, aCol, rect, position, FSearchStr.empty() ? FndStr : FSearchStr);
}

void TQXSGrid::DrawLike(int aRow, int aCol, const TRect& rect, TTOTextPosition position) {
    if (!CanMark(aCol, position)) return;
    MarkColours colours(Canvas(), FLikeStrBrushColor, FLikeStrFontColor);
    colours.SetMode(FLikeStrBrushColor);
    DrawFindLike(aRow, aCol, rect, position, LikeStr);
}

void TQXSGrid::DrawLike2(int aRow, int aCol, const TRect& rect, TTOTextPosition position) {
    if (!CanMark(aCol, position)) return;
    MarkColours colours(Canvas(), FLikeStrBrushColor, FLikeStrFontColor);
    colours.SetMode(FLikeStrBrushColor);
    DrawFindLike2(aRow, aCol, rect, position, LikeStr);
}

#include "vcl/Grids.h"

#include "vcl/Bridge.h"
#include "win/Windows.h"

#include <algorithm>

namespace {

// The framework's restriction of a value to a range, the upper bound winning when they cross.
int Restrict(int value, int low, int high) { return std::min(std::max(value, low), high); }

// The item at `from` takes the place `to`, the ones between shifting by one.
template <typename T>
void MoveItem(std::vector<T>& items, int from, int to) {
    const auto first = items.begin() + from, last = items.begin() + to;
    if (from < to) std::rotate(first, first + 1, last + 1);
    else std::rotate(last, first, first + 1);
}

// A position that follows its column (row) when one moves from `from` to `to`.
void FollowMove(int& pos, int from, int to) {
    if (pos == from) pos = to;
    else if (pos > from && pos <= to) --pos;
    else if (pos < from && pos >= to) ++pos;
}

// How near a line between cells the mouse sizes the cell before it, and how often a drag past an
// edge of the cells scrolls.
constexpr int kSizingRange = 2;
constexpr UINT_PTR kScrollTimerId = 1;
constexpr UINT kScrollInterval = 60;

}  // namespace

// ---------------------------------------------------------------------------------------------
// TCustomGrid: construction and sizes

TCustomGrid::TCustomGrid(TComponent* owner) : TCustomControl(owner) {
    FControlStyle = csCaptureMouse | csOpaque | csDoubleClicks;
    SetColor(clWindow);
    SetParentColor(false);
    SetTabStop(true);
    FColWidths.assign(static_cast<std::size_t>(FColCount), FDefaultColWidth);
    FRowHeights.assign(static_cast<std::size_t>(FRowCount), FDefaultRowHeight);
    TControl::SetBounds(0, 0, 320, 120);
}

TCustomGrid::~TCustomGrid() { Destroying(); }

void TCustomGrid::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) params.Style |= WS_VSCROLL;
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) params.Style |= WS_HSCROLL;
    if (Ctl3D()) params.ExStyle |= WS_EX_CLIENTEDGE;
    else params.Style |= WS_BORDER;
}

// Once the grid has its window, the scroll bars follow its rows and columns.
void TCustomGrid::CreateChildWidgets() {
    TCustomControl::CreateChildWidgets();
    UpdateScrollRange();
}

void TCustomGrid::Loaded() {
    TCustomControl::Loaded();
    UpdateScrollRange();
}

void TCustomGrid::SetColCount(int value) {
    if (value == FColCount) return;
    value = std::max(value, 1);
    if (value <= FFixedCols) FFixedCols = value - 1;
    ChangeSize(value, FRowCount);
}

void TCustomGrid::SetRowCount(int value) {
    if (value == FRowCount) return;
    value = std::max(value, 1);
    if (value <= FFixedRows) FFixedRows = value - 1;
    ChangeSize(FColCount, value);
}

// New columns and rows take the default sizes; the current cell, the selection and the first cells
// on view stay inside the grid.
void TCustomGrid::ChangeSize(int colCount, int rowCount) {
    const int oldCols = FColCount, oldRows = FRowCount;
    FColCount = colCount;
    FRowCount = rowCount;
    FColWidths.resize(static_cast<std::size_t>(colCount), FDefaultColWidth);
    FRowHeights.resize(static_cast<std::size_t>(rowCount), FDefaultRowHeight);
    auto clamp = [&](TGridCoord& c) {
        c.X = Restrict(c.X, FFixedCols, colCount - 1);
        c.Y = Restrict(c.Y, FFixedRows, rowCount - 1);
    };
    clamp(FCurrent);
    clamp(FAnchor);
    const TGridCoord oldTopLeft = FTopLeft;
    clamp(FTopLeft);
    // Fewer cells than before: the view fills up again instead of showing room beyond the last.
    if (colCount < oldCols) FTopLeft.X = std::min(FTopLeft.X, MaxFirst(kCols, Extent(kCols)));
    if (rowCount < oldRows) FTopLeft.Y = std::min(FTopLeft.Y, MaxFirst(kRows, Extent(kRows)));
    // Rows or columns added beyond the view change nothing on it but the scroll bar.
    const bool beyondView = colCount == oldCols && rowCount > oldRows && FTopLeft == oldTopLeft &&
                            CellStart(kRows, oldRows) < 0;
    if (!beyondView) InvalidateGrid();
    UpdateScrollRange();
    if (!(FTopLeft == oldTopLeft)) TopLeftChanged();
    if (FEditorMode) {
        if (FEditCell.X < colCount && FEditCell.Y < rowCount) PlaceEditor();
        else HideEditor(false);
    }
    SizeChanged(oldCols, oldRows);
}

void TCustomGrid::SetFixedCols(int value) {
    if (value == FFixedCols) return;
    if (value < 0 || value >= FColCount) throw EInvalidGridOperation("Fixed column count must be less than column count");
    FFixedCols = value;
    Initialize();
}

void TCustomGrid::SetFixedRows(int value) {
    if (value == FFixedRows) return;
    if (value < 0 || value >= FRowCount) throw EInvalidGridOperation("Fixed row count must be less than row count");
    FFixedRows = value;
    Initialize();
}

// New fixed cells: the view and the current cell start again at the first scrolled cell.
void TCustomGrid::Initialize() {
    FTopLeft = TGridCoord{FFixedCols, FFixedRows};
    FCurrent = FTopLeft;
    FAnchor = FCurrent;
    InvalidateGrid();
    UpdateScrollRange();
}

void TCustomGrid::SetDefaultColWidth(int value) {
    FDefaultColWidth = value;
    FColWidths.assign(FColWidths.size(), value);
    ColWidthsChanged();
}

void TCustomGrid::SetDefaultRowHeight(int value) {
    FDefaultRowHeight = value;
    FRowHeights.assign(FRowHeights.size(), value);
    RowHeightsChanged();
}

int TCustomGrid::ColWidths(int index) const {
    return index >= 0 && index < FColCount ? FColWidths[static_cast<std::size_t>(index)] : FDefaultColWidth;
}

void TCustomGrid::SetColWidths(int index, int value) {
    if (index < 0 || index >= FColCount) throw EInvalidGridOperation("Grid index out of range");
    int& width = FColWidths[static_cast<std::size_t>(index)];
    if (width == value) return;
    width = value;
    ColWidthsChanged();
}

int TCustomGrid::RowHeights(int index) const {
    return index >= 0 && index < FRowCount ? FRowHeights[static_cast<std::size_t>(index)] : FDefaultRowHeight;
}

void TCustomGrid::SetRowHeights(int index, int value) {
    if (index < 0 || index >= FRowCount) throw EInvalidGridOperation("Grid index out of range");
    int& height = FRowHeights[static_cast<std::size_t>(index)];
    if (height == value) return;
    height = value;
    RowHeightsChanged();
}

void TCustomGrid::ColWidthsChanged() {
    UpdateScrollRange();
    InvalidateGrid();
    if (FEditorMode) PlaceEditor();
}

void TCustomGrid::RowHeightsChanged() {
    UpdateScrollRange();
    InvalidateGrid();
    if (FEditorMode) PlaceEditor();
}

void TCustomGrid::SetGridLineWidth(int value) {
    if (value == FGridLineWidth) return;
    FGridLineWidth = std::max(value, 0);
    UpdateScrollRange();
    InvalidateGrid();
}

void TCustomGrid::SetOptions(TGridOptions value) {
    if (value == FOptions) return;
    FOptions = value;
    if (FOptions & goRowSelect) FAnchor.X = FFixedCols;
    UpdateScrollRange();
    InvalidateGrid();
}

void TCustomGrid::SetScrollBars(TScrollStyle value) {
    if (value == FScrollBars) return;
    FScrollBars = value;
    UpdateScrollRange();
}

void TCustomGrid::SetDefaultDrawing(bool value) {
    if (value == FDefaultDrawing) return;
    FDefaultDrawing = value;
    InvalidateGrid();
}

void TCustomGrid::SetFixedColor(TColor value) {
    if (value == FFixedColor) return;
    FFixedColor = value;
    InvalidateGrid();
}

// ---------------------------------------------------------------------------------------------
// Geometry

int TCustomGrid::LineWidth(Axis axis) const {
    const TGridOptions option = axis == kCols ? goVertLine : goHorzLine;
    return (FOptions & option) ? FGridLineWidth : 0;
}

int TCustomGrid::FixedExtent(Axis axis) const {
    const auto& sizes = Sizes(axis);
    int extent = 0;
    for (int i = 0; i < Fixed(axis); ++i) extent += sizes[static_cast<std::size_t>(i)] + LineWidth(axis);
    return extent;
}

int TCustomGrid::CellStart(Axis axis, int index) const {
    const auto& sizes = Sizes(axis);
    const int line = LineWidth(axis);
    if (index < 0 || index >= Count(axis)) return -1;
    int pos = 0, i = 0;
    if (index >= Fixed(axis)) {
        if (index < First(axis)) return -1;
        pos = FixedExtent(axis);
        i = First(axis);
    }
    const int extent = Extent(axis);
    for (; i < index && pos < extent; ++i) pos += sizes[static_cast<std::size_t>(i)] + line;
    return pos < extent ? pos : -1;
}

int TCustomGrid::CellEnd(Axis axis, int index) const {
    const int start = CellStart(axis, index);
    return start < 0 ? -1 : start + Sizes(axis)[static_cast<std::size_t>(index)];
}

int TCustomGrid::CellAt(Axis axis, int pos) const {
    if (pos < 0 || pos >= Extent(axis)) return -1;
    const auto& sizes = Sizes(axis);
    const int line = LineWidth(axis);
    int start = 0;
    for (int i = 0; i < Fixed(axis); ++i) {
        start += sizes[static_cast<std::size_t>(i)] + line;
        if (pos < start) return i;
    }
    for (int i = First(axis); i < Count(axis); ++i) {
        start += sizes[static_cast<std::size_t>(i)] + line;
        if (pos < start) return i;
    }
    return -1;
}

int TCustomGrid::LastFullVisible(Axis axis, int extent) const {
    const auto& sizes = Sizes(axis);
    const int line = LineWidth(axis);
    int pos = FixedExtent(axis);
    int i = First(axis);
    for (; i < Count(axis); ++i) {
        const int size = sizes[static_cast<std::size_t>(i)];
        if (pos + size > extent) break;
        pos += size + line;
    }
    return i - 1;
}

int TCustomGrid::MaxFirst(Axis axis, int extent) const {
    return FirstShowing(axis, Count(axis) - 1, extent);
}

int TCustomGrid::FirstShowing(Axis axis, int last, int extent) const {
    const auto& sizes = Sizes(axis);
    const int line = LineWidth(axis);
    int room = extent - FixedExtent(axis);
    int i = last;
    for (; i >= Fixed(axis); --i) {
        const int size = sizes[static_cast<std::size_t>(i)];
        if (size > room) break;
        room -= size + line;
    }
    return Restrict(i + 1, Fixed(axis), last);
}

int TCustomGrid::PageSize(Axis axis) const {
    return std::max(1, LastFullVisible(axis, Extent(axis)) - First(axis) + 1);
}

int TCustomGrid::VisibleRowCount() const { return PageSize(kRows); }

int TCustomGrid::VisibleColCount() const { return PageSize(kCols); }

TRect TCustomGrid::CellRect(int aCol, int aRow) const {
    const int x = CellStart(kCols, aCol), y = CellStart(kRows, aRow);
    if (x < 0 || y < 0) return TRect(0, 0, 0, 0);
    return TRect(x, y, std::min(x + ColWidths(aCol), ClientWidth()), std::min(y + RowHeights(aRow), ClientHeight()));
}

TGridCoord TCustomGrid::MouseCoord(int x, int y) const { return TGridCoord{CellAt(kCols, x), CellAt(kRows, y)}; }

void TCustomGrid::MouseToCell(int x, int y, int& aCol, int& aRow) const {
    const TGridCoord cell = MouseCoord(x, y);
    aCol = cell.X;
    aRow = cell.Y;
}

// ---------------------------------------------------------------------------------------------
// Current cell, selection, scrolling

void TCustomGrid::SetCol(int value) {
    if (value != FCurrent.X) FocusCell(value, FCurrent.Y, true);
}

void TCustomGrid::SetRow(int value) {
    if (value != FCurrent.Y) FocusCell(FCurrent.X, value, true);
}

TGridRect TCustomGrid::Selection() const {
    TGridRect r{std::min(FAnchor.X, FCurrent.X), std::min(FAnchor.Y, FCurrent.Y), std::max(FAnchor.X, FCurrent.X),
                std::max(FAnchor.Y, FCurrent.Y)};
    if (FOptions & goRowSelect) {
        r.Left = FFixedCols;
        r.Right = FColCount - 1;
    }
    return r;
}

void TCustomGrid::SetSelection(const TGridRect& value) {
    FAnchor = TGridCoord{value.Left, value.Top};
    FCurrent = TGridCoord{value.Right, value.Bottom};
    InvalidateGrid();
}

bool TCustomGrid::SelectCell(int, int) { return true; }

void TCustomGrid::FocusCell(int aCol, int aRow, bool moveAnchor) {
    MoveColRow(aCol, aRow, moveAnchor, true);
    Click();
}

void TCustomGrid::MoveColRow(int aCol, int aRow, bool moveAnchor, bool show) {
    if (aCol < 0 || aRow < 0 || aCol >= FColCount || aRow >= FRowCount)
        throw EInvalidGridOperation("Grid index out of range");
    if (!SelectCell(aCol, aRow)) return;
    if (FEditorMode && !(FEditCell == TGridCoord{aCol, aRow})) HideEditor(true);
    FCurrent = TGridCoord{aCol, aRow};
    if (moveAnchor || !(FOptions & goRangeSelect)) FAnchor = FCurrent;
    if (show) ClampInView();
    InvalidateGrid();
}

void TCustomGrid::ClampInView() { ClampCellInView(FCurrent); }

// Scrolls so that the cell is wholly on view where it fits.
void TCustomGrid::ClampCellInView(TGridCoord cell) {
    for (Axis axis : {kCols, kRows}) {
        const int current = axis == kRows ? cell.Y : cell.X;
        if (current < Fixed(axis)) continue;
        if (current < First(axis)) SetFirst(axis, current);
        else if (current > LastFullVisible(axis, Extent(axis))) SetFirst(axis, FirstShowing(axis, current, Extent(axis)));
    }
}

void TCustomGrid::SetTopRow(int value) { SetFirst(kRows, value); }

void TCustomGrid::SetLeftCol(int value) { SetFirst(kCols, value); }

void TCustomGrid::SetFirst(Axis axis, int value) {
    value = Restrict(value, Fixed(axis), Count(axis) - 1);
    int& first = axis == kRows ? FTopLeft.Y : FTopLeft.X;
    if (value == first) return;
    first = value;
    UpdateScrollInfo(axis);
    InvalidateGrid();
    if (FEditorMode) PlaceEditor();
    TopLeftChanged();
}

void TCustomGrid::InvalidateCell(int aCol, int aRow) {
    if (CellStart(kCols, aCol) >= 0 && CellStart(kRows, aRow) >= 0) InvalidateGrid();
}

void TCustomGrid::InvalidateRow(int aRow) {
    if (CellStart(kRows, aRow) >= 0) InvalidateGrid();
}

void TCustomGrid::InvalidateCol(int aCol) {
    if (CellStart(kCols, aCol) >= 0) InvalidateGrid();
}

void TCustomGrid::InvalidateGrid() {
    if (HasWidget() && !HasState(csDestroying)) Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Scroll bars

void TCustomGrid::UpdateScrollRange() {
    if (!Parent() || !HasWidget() || HasState(csLoading) || HasState(csDestroying) || FUpdatingScrollBars) return;
    FUpdatingScrollBars = true;
    HWND handle = Handle();
    // Showing one bar narrows the room of the other axis: decide again until neither changes.
    // The border is as wide on every side; the bars stand at the right and the bottom.
    const int border = NonClientMargins().left;
    bool vert = false, horz = false;
    for (int pass = 0; pass < 3; ++pass) {
        const int width = Width() - 2 * border - (vert ? GetSystemMetrics(SM_CXVSCROLL) : 0);
        const int height = Height() - 2 * border - (horz ? GetSystemMetrics(SM_CYHSCROLL) : 0);
        const bool newVert = (FScrollBars == ssVertical || FScrollBars == ssBoth) && NeedsVertScrollBar(height);
        const bool newHorz = (FScrollBars == ssHorizontal || FScrollBars == ssBoth) &&
                             (MaxFirst(kCols, width) > FFixedCols || FTopLeft.X > FFixedCols);
        vert = newVert;
        horz = newHorz;
    }
    if (winScrollBarShown(handle, SB_VERT) != vert) ShowScrollBar(handle, SB_VERT, vert);
    if (winScrollBarShown(handle, SB_HORZ) != horz) ShowScrollBar(handle, SB_HORZ, horz);
    FUpdatingScrollBars = false;
    UpdateScrollInfo(kRows);
    UpdateScrollInfo(kCols);
}

bool TCustomGrid::NeedsVertScrollBar(int clientHeight) const {
    return MaxFirst(kRows, clientHeight) > FFixedRows || FTopLeft.Y > FFixedRows;
}

void TCustomGrid::UpdateScrollInfo(Axis axis) {
    if (axis == kRows) UpdateVertScrollInfo();
    else SetScrollInfoOf(axis);
}

void TCustomGrid::UpdateVertScrollInfo() { SetScrollInfoOf(kRows); }

void TCustomGrid::SetScrollInfoOf(Axis axis) {
    if (!HandleAllocated()) return;
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = std::max(0, Count(axis) - Fixed(axis) - 1);
    info.nPage = static_cast<UINT>(PageSize(axis));
    info.nPos = First(axis) - Fixed(axis);
    SetScrollInfo(Handle(), axis == kRows ? SB_VERT : SB_HORZ, &info, TRUE);
}

void TCustomGrid::ScrollMessage(Axis axis, int code, int pos) {
    const int first = First(axis);
    const int maxFirst = MaxFirst(axis, Extent(axis));
    int target = first;
    switch (code) {
    case SB_LINEUP: target = first - 1; break;
    case SB_LINEDOWN: target = first + 1; break;
    case SB_PAGEUP: target = first - PageSize(axis); break;
    case SB_PAGEDOWN: target = first + PageSize(axis); break;
    case SB_THUMBTRACK:
        if (!(FOptions & goThumbTracking)) return;
        target = Fixed(axis) + ThumbPosition(axis, pos);
        break;
    case SB_THUMBPOSITION: target = Fixed(axis) + ThumbPosition(axis, pos); break;
    case SB_TOP: target = Fixed(axis); break;
    case SB_BOTTOM: target = maxFirst; break;
    default: return;
    }
    // Scrolling back from a first cell beyond the last full page is allowed; forward it stops there.
    if (target > first) target = std::min(target, std::max(first, maxFirst));
    SetFirst(axis, target);
}

// The message carries 16 bits of the thumb's position; the bar keeps all of it while the thumb is
// tracked, so grids of more than 65,535 rows scroll to the row dropped on.
int TCustomGrid::ThumbPosition(Axis axis, int messagePos) const {
    if (!HandleAllocated()) return messagePos;
    SCROLLINFO info;
    info.fMask = SIF_TRACKPOS;
    HWND handle = const_cast<TCustomGrid*>(this)->Handle();
    if (GetScrollInfo(handle, axis == kRows ? SB_VERT : SB_HORZ, &info) && (info.nTrackPos & 0xFFFF) == messagePos)
        return info.nTrackPos;
    return messagePos;
}

// ---------------------------------------------------------------------------------------------
// Painting

bool TCustomGrid::DefaultDrawsCell(TGridDrawState) const { return FDefaultDrawing; }

void TCustomGrid::FillCell(const TRect& where, TGridDrawState state, bool fill) {
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(Font());
    const bool highlight = (state & gdSelected) && !(state & gdFixed) &&
                           (!(state & gdFocused) || (FOptions & (goDrawFocusSelected | goRowSelect)));
    if (state & gdFixed) {
        canvas->Brush()->SetColor(FFixedColor);
    } else if (highlight) {
        canvas->Brush()->SetColor(clHighlight);
        canvas->Font()->SetColor(clHighlightText);
    } else {
        canvas->Brush()->SetColor(Color());
    }
    if (fill) canvas->FillRect(where);
}

// The line to the right of the cell and the one below it, in the room the line width gives.
void TCustomGrid::DrawCellLines(const TRect& where, bool fixed) {
    TCanvas* canvas = Canvas();
    const int vertical = LineWidth(kCols), horizontal = LineWidth(kRows);
    const bool drawVertical = (FOptions & (fixed ? goFixedVertLine : goVertLine)) != 0;
    const bool drawHorizontal = (FOptions & (fixed ? goFixedHorzLine : goHorzLine)) != 0;
    canvas->Brush()->SetColor(fixed ? clBlack : clSilver);
    if (vertical > 0 && drawVertical) canvas->FillRect(Rect(where.right, where.top, where.right + vertical, where.bottom + horizontal));
    if (horizontal > 0 && drawHorizontal) canvas->FillRect(Rect(where.left, where.bottom, where.right + vertical, where.bottom + horizontal));
}

void TCustomGrid::Paint() {
    TCanvas* canvas = Canvas();
    const int width = ClientWidth(), height = ClientHeight();
    const TGridRect selection = Selection();
    const bool focused = Focused();
    const int lineX = LineWidth(kCols), lineY = LineWidth(kRows);
    int bottom = 0, right = 0;
    auto nextRow = [&](int r) { return r + 1 == FFixedRows ? std::max(FTopLeft.Y, FFixedRows) : r + 1; };
    auto nextCol = [&](int c) { return c + 1 == FFixedCols ? std::max(FTopLeft.X, FFixedCols) : c + 1; };
    int y = 0;
    for (int r = FFixedRows > 0 ? 0 : FTopLeft.Y; r < FRowCount && y < height; r = nextRow(r)) {
        const int h = RowHeights(r);
        int x = 0;
        for (int c = FFixedCols > 0 ? 0 : FTopLeft.X; c < FColCount && x < width; c = nextCol(c)) {
            const int w = ColWidths(c);
            const TRect where(x, y, x + w, y + h);
            TGridDrawState state = 0;
            const bool fixed = c < FFixedCols || r < FFixedRows;
            if (fixed) state |= gdFixed;
            else if (c >= selection.Left && c <= selection.Right && r >= selection.Top && r <= selection.Bottom)
                state |= gdSelected;
            if (!fixed && focused && c == FCurrent.X && r == FCurrent.Y) state |= gdFocused;
            // The editor stands over its cell: no highlight may show round it.
            if (FEditorMode && c == FEditCell.X && r == FEditCell.Y) state &= ~(gdSelected | gdFocused);
            const bool defaultDrawn = DefaultDrawsCell(state);
            FillCell(where, state, defaultDrawn);
            DrawCell(c, r, where, state);
            if (defaultDrawn && fixed && Ctl3D()) {
                RECT edge = where;
                DrawEdge(canvas->Handle(), &edge, BDR_RAISEDINNER, BF_RECT);
            }
            if (defaultDrawn && (state & gdFocused) && !(FOptions & goRowSelect)) canvas->DrawFocusRect(where);
            DrawCellLines(where, fixed);
            x += w + lineX;
        }
        right = std::max(right, x);
        y += h + lineY;
    }
    bottom = y;
    // The room beyond the last column and below the last row.
    canvas->Brush()->SetColor(Color());
    if (right < width) canvas->FillRect(Rect(right, 0, width, height));
    if (bottom < height) canvas->FillRect(Rect(0, bottom, width, height));
    if (FDefaultDrawing && focused && (FOptions & goRowSelect)) {
        const int top = CellStart(kRows, FCurrent.Y);
        if (top >= 0) canvas->DrawFocusRect(Rect(FixedExtent(kCols), top, std::min(right, width), top + RowHeights(FCurrent.Y)));
    }
    PaintTrackingMark();
}

// Sizing shows where the line will stand; moving, the line the column (row) will land beside.
void TCustomGrid::PaintTrackingMark() {
    if (FGridState != gsSizing && FGridState != gsMoving) return;
    int pos = FDragPos, thickness = 1;
    if (FGridState == gsMoving) {
        const int start = CellStart(FDragAxis, FDragPos);
        if (start < 0) return;
        pos = FDragPos > FDragIndex ? start + Sizes(FDragAxis)[static_cast<std::size_t>(FDragPos)] : start - 1;
        thickness = 2;
        pos -= thickness / 2;
    }
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetColor(clWindowText);
    if (FDragAxis == kCols) canvas->FillRect(Rect(pos, 0, pos + thickness, ClientHeight()));
    else canvas->FillRect(Rect(0, pos, ClientWidth(), pos + thickness));
}

// ---------------------------------------------------------------------------------------------
// Keyboard, mouse, wheel

void TCustomGrid::KeyDown(WORD& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    if (key == 0) return;
    if (key == VK_TAB && (FOptions & goTabs) && !(shift & (ssAlt | ssCtrl))) {
        const TGridCoord target = TabTarget((shift & ssShift) != 0);
        if (!(target == FCurrent)) FocusCell(target.X, target.Y, true);
        return;
    }
    if (key == VK_F2 && CanEditShow()) {
        ShowEditor();
        return;
    }
    TGridCoord current = FCurrent;
    TGridCoord topLeft = FTopLeft;
    const int pageHeight = PageSize(kRows), pageWidth = PageSize(kCols);
    const bool rowSelect = (FOptions & goRowSelect) != 0;
    bool handled = true;
    if (shift & ssCtrl) {
        switch (key) {
        case VK_UP: --topLeft.Y; break;
        case VK_DOWN: ++topLeft.Y; break;
        case VK_LEFT:
            if (!rowSelect) {
                current.X -= pageWidth;
                topLeft.X -= pageWidth;
            }
            break;
        case VK_RIGHT:
            if (!rowSelect) {
                current.X += pageWidth;
                topLeft.X += pageWidth;
            }
            break;
        case VK_PRIOR: current.Y = FTopLeft.Y; break;
        case VK_NEXT: current.Y = FTopLeft.Y + pageHeight - 1; break;
        case VK_HOME:
            current.X = FFixedCols;
            current.Y = FFixedRows;
            break;
        case VK_END:
            current.X = FColCount - 1;
            current.Y = FRowCount - 1;
            break;
        default: handled = false; break;
        }
    } else {
        switch (key) {
        case VK_UP: --current.Y; break;
        case VK_DOWN: ++current.Y; break;
        case VK_LEFT:
            if (rowSelect) --topLeft.X;
            else --current.X;
            break;
        case VK_RIGHT:
            if (rowSelect) ++topLeft.X;
            else ++current.X;
            break;
        case VK_NEXT:
            current.Y += pageHeight;
            topLeft.Y += pageHeight;
            break;
        case VK_PRIOR:
            current.Y -= pageHeight;
            topLeft.Y -= pageHeight;
            break;
        case VK_HOME:
            if (rowSelect) current.Y = FFixedRows;
            else current.X = FFixedCols;
            break;
        case VK_END:
            if (rowSelect) current.Y = FRowCount - 1;
            else current.X = FColCount - 1;
            break;
        default: handled = false; break;
        }
    }
    if (!handled) return;
    topLeft.X = Restrict(topLeft.X, FFixedCols, std::max(FTopLeft.X, MaxFirst(kCols, Extent(kCols))));
    topLeft.Y = Restrict(topLeft.Y, FFixedRows, std::max(FTopLeft.Y, MaxFirst(kRows, Extent(kRows))));
    if (topLeft.X != FTopLeft.X) SetFirst(kCols, topLeft.X);
    if (topLeft.Y != FTopLeft.Y) SetFirst(kRows, topLeft.Y);
    current.X = Restrict(current.X, FFixedCols, FColCount - 1);
    current.Y = Restrict(current.Y, FFixedRows, FRowCount - 1);
    if (!(current == FCurrent)) FocusCell(current.X, current.Y, !(shift & ssShift));
}

// Typing over the current cell opens the editor with the character; Enter opens it as it is.
void TCustomGrid::KeyPress(char32_t& key) {
    TCustomControl::KeyPress(key);
    if (key == 0 || !CanEditShow()) return;
    if (key == U'\r') {
        ShowEditor();
        key = 0;
    } else if (key == U'\b' || (key >= 32 && key != 127)) {
        ShowEditorChar(key == U'\b' ? 0 : key);
        key = 0;
    }
}

TGridCoord TCustomGrid::TabTarget(bool back) const {
    TGridCoord cell = FCurrent;
    if (back) {
        if (--cell.X < FFixedCols) {
            cell.X = FColCount - 1;
            if (--cell.Y < FFixedRows) cell.Y = FRowCount - 1;
        }
    } else if (++cell.X >= FColCount) {
        cell.X = FFixedCols;
        if (++cell.Y >= FRowCount) cell.Y = FFixedRows;
    }
    return cell;
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (!HasState(csDesigning) && CanFocus()) SetFocus();
    if (button == mbLeft && (shift & ssDouble)) {
        DblClick();
    } else if (button == mbLeft && !BeginTrackingAt(x, y)) {
        const TGridCoord cell = MouseCoord(x, y);
        if (cell.X >= FFixedCols && cell.Y >= FFixedRows) {
            if ((shift & ssShift) && (FOptions & goRangeSelect)) {
                FAnchor = cell;
                InvalidateGrid();
            } else {
                MoveColRow(cell.X, cell.Y, true, true);
            }
            FGridState = gsSelecting;
            FLastMouse = Point(x, y);
        }
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomGrid::MouseMove(TShiftState shift, int x, int y) {
    if (FGridState == gsSelecting && (shift & ssLeft)) {
        FLastMouse = Point(x, y);
        const TGridCoord cell = MouseCoord(x, y);
        if (cell.X >= FFixedCols && cell.Y >= FFixedRows && !(cell == FCurrent)) MoveAnchorTo(cell);
        // Past an edge of the cells the selection goes on by itself, a cell at a time.
        if (!ClientRect().Contains(FLastMouse) && !FScrollTimer && HandleAllocated()) {
            SetTimer(Handle(), kScrollTimerId, kScrollInterval, nullptr);
            FScrollTimer = true;
        } else if (ClientRect().Contains(FLastMouse)) {
            StopScrollTimer();
        }
    } else if ((FGridState == gsSizing || FGridState == gsMoving) && (shift & ssLeft)) {
        TrackTo(x, y);
    } else if (!(shift & ssLeft)) {
        ShowSizingCursor(x, y);
    }
    TCustomControl::MouseMove(shift, x, y);
}

void TCustomGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) {
        StopScrollTimer();
        if (FGridState == gsSelecting) {
            FGridState = gsNormal;
            Click();
        } else if (FGridState != gsNormal) {
            EndTracking();
        }
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

// The selection's moving end: the anchor with goRangeSelect, else the current cell itself.
void TCustomGrid::MoveAnchorTo(TGridCoord cell) {
    if (FOptions & goRangeSelect) {
        FAnchor = cell;
        ClampCellInView(cell);
        InvalidateGrid();
    } else {
        MoveColRow(cell.X, cell.Y, true, true);
    }
}

void TCustomGrid::TimedScroll() {
    TGridCoord end = (FOptions & goRangeSelect) ? FAnchor : FCurrent;
    if (FLastMouse.x < 0) end.X = std::max(end.X - 1, FFixedCols);
    else if (FLastMouse.x >= ClientWidth()) end.X = std::min(end.X + 1, FColCount - 1);
    if (FLastMouse.y < 0) end.Y = std::max(end.Y - 1, FFixedRows);
    else if (FLastMouse.y >= ClientHeight()) end.Y = std::min(end.Y + 1, FRowCount - 1);
    const TGridCoord old = (FOptions & goRangeSelect) ? FAnchor : FCurrent;
    if (!(end == old)) MoveAnchorTo(end);
}

void TCustomGrid::StopScrollTimer() {
    if (!FScrollTimer) return;
    FScrollTimer = false;
    if (HandleAllocated()) KillTimer(Handle(), kScrollTimerId);
}

// ---------------------------------------------------------------------------------------------
// Sizing and moving columns and rows

// A line after a scrolled column, near the mouse in the fixed rows (the same for rows).
bool TCustomGrid::SizingAt(int x, int y, Axis& axis, int& index) const {
    for (Axis a : {kCols, kRows}) {
        const TGridOptions option = a == kCols ? goColSizing : goRowSizing;
        const int pos = a == kCols ? x : y, across = a == kCols ? y : x;
        const Axis other = a == kCols ? kRows : kCols;
        if (!(FOptions & option) || across < 0 || across >= FixedExtent(other)) continue;
        for (int i = First(a); i < Count(a); ++i) {
            const int end = CellEnd(a, i);
            if (end < 0) break;
            if (pos >= end - kSizingRange && pos <= end + LineWidth(a)) {
                axis = a;
                index = i;
                return true;
            }
        }
    }
    return false;
}

// A fixed cell of a scrolled column (row).
bool TCustomGrid::MovingAt(int x, int y, Axis& axis, int& index) const {
    const TGridCoord cell = MouseCoord(x, y);
    if ((FOptions & goColMoving) && cell.Y >= 0 && cell.Y < FFixedRows && cell.X >= FFixedCols) {
        axis = kCols;
        index = cell.X;
        return true;
    }
    if ((FOptions & goRowMoving) && cell.X >= 0 && cell.X < FFixedCols && cell.Y >= FFixedRows) {
        axis = kRows;
        index = cell.Y;
        return true;
    }
    return false;
}

bool TCustomGrid::BeginTrackingAt(int x, int y) {
    if (HasState(csDesigning)) return false;
    if (SizingAt(x, y, FDragAxis, FDragIndex)) {
        FGridState = gsSizing;
        FDragPos = CellEnd(FDragAxis, FDragIndex);
        FSizingOffset = (FDragAxis == kCols ? x : y) - FDragPos;
    } else if (MovingAt(x, y, FDragAxis, FDragIndex)) {
        FGridState = gsMoving;
        FDragPos = FDragIndex;
    } else {
        return false;
    }
    InvalidateGrid();
    return true;
}

void TCustomGrid::TrackTo(int x, int y) {
    const int pos = FDragAxis == kCols ? x : y;
    int target;
    if (FGridState == gsSizing) {
        target = pos - FSizingOffset;
    } else {
        // Beyond the cells on view the column (row) goes to the first or the last one there.
        target = CellAt(FDragAxis, pos);
        if (target < 0) target = pos < 0 ? First(FDragAxis) : LastFullVisible(FDragAxis, Extent(FDragAxis));
        target = Restrict(target, Fixed(FDragAxis), Count(FDragAxis) - 1);
    }
    if (target == FDragPos) return;
    FDragPos = target;
    InvalidateGrid();
}

void TCustomGrid::EndTracking() {
    const GridState state = FGridState;
    FGridState = gsNormal;
    InvalidateGrid();
    if (state == gsSizing) {
        const int size = FDragPos - CellStart(FDragAxis, FDragIndex);
        if (size <= 1) return;
        if (FDragAxis == kCols) SetColWidths(FDragIndex, size);
        else SetRowHeights(FDragIndex, size);
    } else if (state == gsMoving && FDragPos != FDragIndex) {
        Move(FDragAxis, FDragIndex, FDragPos);
    }
}

// Over a line that sizes, the mouse shows which way it drags.
void TCustomGrid::ShowSizingCursor(int x, int y) {
    Axis axis = kCols;
    int index = -1;
    const bool sizing = SizingAt(x, y, axis, index);
    if (!sizing && !FSizingCursor) return;
    FSizingCursor = sizing;
    if (HasWidget()) vclSetWidgetCursor(Widget(), !sizing ? Cursor() : axis == kCols ? crHSplit : crVSplit);
}

void TCustomGrid::MoveColumn(int fromIndex, int toIndex) { Move(kCols, fromIndex, toIndex); }

void TCustomGrid::MoveRow(int fromIndex, int toIndex) { Move(kRows, fromIndex, toIndex); }

void TCustomGrid::Move(Axis axis, int fromIndex, int toIndex) {
    if (fromIndex == toIndex || std::min(fromIndex, toIndex) < 0 || std::max(fromIndex, toIndex) >= Count(axis)) return;
    HideEditor(true);
    MoveItem(axis == kCols ? FColWidths : FRowHeights, fromIndex, toIndex);
    for (TGridCoord* cell : {&FCurrent, &FAnchor}) FollowMove(axis == kCols ? cell->X : cell->Y, fromIndex, toIndex);
    InvalidateGrid();
    if (axis == kCols) {
        ColumnMoved(fromIndex, toIndex);
        ColWidthsChanged();
    } else {
        RowMoved(fromIndex, toIndex);
        RowHeightsChanged();
    }
}

bool TCustomGrid::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
    if (!TCustomControl::DoMouseWheelDown(shift, mousePos) && FCurrent.Y < FRowCount - 1) SetRow(FCurrent.Y + 1);
    return true;
}

bool TCustomGrid::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
    if (!TCustomControl::DoMouseWheelUp(shift, mousePos) && FCurrent.Y > FFixedRows) SetRow(FCurrent.Y - 1);
    return true;
}

void TCustomGrid::Dispatch(TMessage& message) {
    switch (message.Msg) {
    // The arrows move the current cell: the form must not take them to move the focus; nor Tab
    // with goTabs, nor the characters that open the editor with goEditing.
    case WM_GETDLGCODE:
        message.Result = DLGC_WANTARROWS | ((FOptions & goTabs) ? DLGC_WANTTAB : 0) |
                         ((FOptions & goEditing) ? DLGC_WANTCHARS : 0);
        return;
    case WM_TIMER:
        if (message.WParam != kScrollTimerId) break;
        if (FGridState == gsSelecting) TimedScroll();
        else StopScrollTimer();
        return;
    case WM_VSCROLL:
    case WM_HSCROLL:
        ScrollMessage(message.Msg == WM_VSCROLL ? kRows : kCols, LOWORD(message.WParam), HIWORD(message.WParam));
        return;
    case WM_SIZE: UpdateScrollRange(); break;
    case WM_LBUTTONDBLCLK:
        // The grid raises its double clicks itself, from MouseDown with ssDouble, as it takes no
        // click events from the base class: the base must not raise one more.
        FControlStyle &= ~static_cast<TControlStyle>(csDoubleClicks);
        TCustomControl::Dispatch(message);
        FControlStyle |= csDoubleClicks;
        return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateGrid(); break;
    default: break;
    }
    TCustomControl::Dispatch(message);
}

// ---------------------------------------------------------------------------------------------
// TDrawGrid

void TDrawGrid::DrawCell(int aCol, int aRow, const TRect& rect, TGridDrawState state) {
    if (OnDrawCell) OnDrawCell(this, aCol, aRow, rect, state);
}

bool TDrawGrid::SelectCell(int aCol, int aRow) {
    bool canSelect = true;
    if (OnSelectCell) OnSelectCell(this, aCol, aRow, canSelect);
    return canSelect;
}

void TDrawGrid::TopLeftChanged() {
    TCustomGrid::TopLeftChanged();
    if (OnTopLeftChanged) OnTopLeftChanged(this);
}

void TDrawGrid::ColumnMoved(int fromIndex, int toIndex) {
    if (OnColumnMoved) OnColumnMoved(this, fromIndex, toIndex);
}

void TDrawGrid::RowMoved(int fromIndex, int toIndex) {
    if (OnRowMoved) OnRowMoved(this, fromIndex, toIndex);
}

// ---------------------------------------------------------------------------------------------
// TStringGridStrings

int TStringGridStrings::Count() const { return FRow ? FGrid->ColCount() : FGrid->RowCount(); }

String TStringGridStrings::Strings(int index) const {
    return FRow ? FGrid->Cells(index, FIndex) : FGrid->Cells(FIndex, index);
}

void TStringGridStrings::SetStrings(int index, const String& value) {
    if (FRow) FGrid->SetCells(index, FIndex, value);
    else FGrid->SetCells(FIndex, index, value);
}

TObject* TStringGridStrings::Objects(int index) const {
    return FRow ? FGrid->Objects(index, FIndex) : FGrid->Objects(FIndex, index);
}

void TStringGridStrings::SetObjects(int index, TObject* object) {
    if (FRow) FGrid->SetObjects(index, FIndex, object);
    else FGrid->SetObjects(FIndex, index, object);
}

void TStringGridStrings::Insert(int, const String&) {
    throw EInvalidGridOperation("Cannot insert or delete rows from grid");
}

void TStringGridStrings::Delete(int) { throw EInvalidGridOperation("Cannot insert or delete rows from grid"); }

void TStringGridStrings::Clear() {
    for (int i = 0; i < Count(); ++i) {
        SetStrings(i, String());
        SetObjects(i, nullptr);
    }
}

void TStringGridStrings::Assign(TPersistent* source) {
    auto* strings = dynamic_cast<TStrings*>(source);
    if (!strings) return TStrings::Assign(source);
    if (strings == this) return;
    const int count = Count(), given = strings->Count();
    for (int i = 0; i < count; ++i) {
        SetStrings(i, i < given ? strings->Strings(i) : String());
        SetObjects(i, i < given ? strings->Objects(i) : nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// TStringGrid

TStringGrid::TStringGrid(TComponent* owner) : TDrawGrid(owner) {}

TStringGrid::~TStringGrid() = default;

const TStringGrid::Cell* TStringGrid::FindCell(int aCol, int aRow) const {
    if (aCol < 0 || aRow < 0) throw EInvalidGridOperation("Grid index out of range");
    if (static_cast<std::size_t>(aRow) >= FCells.size()) return nullptr;
    const auto& row = FCells[static_cast<std::size_t>(aRow)];
    return static_cast<std::size_t>(aCol) < row.size() ? &row[static_cast<std::size_t>(aCol)] : nullptr;
}

TStringGrid::Cell& TStringGrid::CellAt(int aCol, int aRow) {
    if (aCol < 0 || aRow < 0) throw EInvalidGridOperation("Grid index out of range");
    if (static_cast<std::size_t>(aRow) >= FCells.size()) FCells.resize(static_cast<std::size_t>(aRow) + 1);
    auto& row = FCells[static_cast<std::size_t>(aRow)];
    if (static_cast<std::size_t>(aCol) >= row.size()) row.resize(static_cast<std::size_t>(aCol) + 1);
    return row[static_cast<std::size_t>(aCol)];
}

String TStringGrid::Cells(int aCol, int aRow) const {
    const Cell* cell = FindCell(aCol, aRow);
    return cell ? cell->Text : String();
}

void TStringGrid::SetCells(int aCol, int aRow, const String& value) {
    const Cell* existing = FindCell(aCol, aRow);
    if (!existing && value.empty()) return;
    CellAt(aCol, aRow).Text = value;
    InvalidateCell(aCol, aRow);
}

TObject* TStringGrid::Objects(int aCol, int aRow) const {
    const Cell* cell = FindCell(aCol, aRow);
    return cell ? cell->Object : nullptr;
}

void TStringGrid::SetObjects(int aCol, int aRow, TObject* value) {
    if (!FindCell(aCol, aRow) && !value) return;
    CellAt(aCol, aRow).Object = value;
}

TStrings* TStringGrid::Rows(int index) {
    if (index < 0) throw EInvalidGridOperation("Grid index out of range");
    if (static_cast<std::size_t>(index) >= FRowLists.size()) FRowLists.resize(static_cast<std::size_t>(index) + 1);
    auto& list = FRowLists[static_cast<std::size_t>(index)];
    if (!list) list = std::make_unique<TStringGridStrings>(this, true, index);
    return list.get();
}

TStrings* TStringGrid::Cols(int index) {
    if (index < 0) throw EInvalidGridOperation("Grid index out of range");
    if (static_cast<std::size_t>(index) >= FColLists.size()) FColLists.resize(static_cast<std::size_t>(index) + 1);
    auto& list = FColLists[static_cast<std::size_t>(index)];
    if (!list) list = std::make_unique<TStringGridStrings>(this, false, index);
    return list.get();
}

void TStringGrid::ColumnMoved(int fromIndex, int toIndex) {
    const auto needed = static_cast<std::size_t>(std::max(fromIndex, toIndex)) + 1;
    for (auto& row : FCells) {
        if (row.empty()) continue;
        if (row.size() < needed) row.resize(needed);
        MoveItem(row, fromIndex, toIndex);
    }
    InvalidateGrid();
    TDrawGrid::ColumnMoved(fromIndex, toIndex);
}

void TStringGrid::RowMoved(int fromIndex, int toIndex) {
    const auto needed = static_cast<std::size_t>(std::max(fromIndex, toIndex)) + 1;
    if (FCells.size() < needed) FCells.resize(needed);
    MoveItem(FCells, fromIndex, toIndex);
    InvalidateGrid();
    TDrawGrid::RowMoved(fromIndex, toIndex);
}

void TStringGrid::DrawCell(int aCol, int aRow, const TRect& rect, TGridDrawState state) {
    if (DefaultDrawing()) Canvas()->TextRect(rect, rect.left + 2, rect.top + 2, Cells(aCol, aRow));
    TDrawGrid::DrawCell(aCol, aRow, rect, state);
}

// Grids, the in-place editor: an edit over the current cell that reads the cell's text through
// GetEditText and gives what the user typed back through SetEditText.
#include "vcl/Grids.h"

#include "vcl/SysUtils.h"
#include "win/Windows.h"

// ---------------------------------------------------------------------------------------------
// TInplaceEdit

TInplaceEdit::TInplaceEdit(TCustomGrid* grid) : TCustomEdit(grid), FGrid(grid) {
    SetTabStop(false);
    SetVisible(false);
}

// The cell's lines are the editor's frame.
void TInplaceEdit::CreateParams(TCreateParams& params) {
    TCustomEdit::CreateParams(params);
    params.ExStyle &= ~WS_EX_CLIENTEDGE;
    params.Style &= ~WS_BORDER;
}

void TInplaceEdit::KeyDown(WORD& key, TShiftState shift) {
    TCustomEdit::KeyDown(key, shift);
    switch (key) {
    case VK_RETURN:
        FGrid->HideEditor(true);
        key = 0;
        break;
    case VK_ESCAPE:
        FGrid->HideEditor(false);
        key = 0;
        break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
        FGrid->EditorMovesCell(key, shift);
        key = 0;
        break;
    case VK_TAB:
        if ((FGrid->Options() & goTabs) && !(shift & (ssAlt | ssCtrl))) {
            FGrid->EditorMovesCell(key, shift);
            key = 0;
        }
        break;
    default: break;
    }
}

// The characters of the keys the editor hands on are no text.
void TInplaceEdit::KeyPress(char32_t& key) {
    TCustomEdit::KeyPress(key);
    if (key == U'\r' || key == 27 || key == U'\t') key = 0;
}

void TInplaceEdit::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_GETDLGCODE:
        TCustomEdit::Dispatch(message);
        message.Result |= DLGC_WANTALLKEYS | DLGC_WANTARROWS | ((FGrid->Options() & goTabs) ? DLGC_WANTTAB : 0);
        return;
    // Leaving the editor for another control stores what it holds.
    case CM_EXIT:
        TCustomEdit::Dispatch(message);
        if (FGrid->EditorMode()) FGrid->HideEditor(true);
        return;
    default: break;
    }
    TCustomEdit::Dispatch(message);
}

// ---------------------------------------------------------------------------------------------
// TCustomGrid: editing

String TCustomGrid::GetEditText(int, int) { return String(); }

void TCustomGrid::SetEditText(int, int, const String&) {}

bool TCustomGrid::CanEditShow() const {
    return (FOptions & (goEditing | goRowSelect)) == goEditing && !HasState(csDesigning) && HandleAllocated() &&
           FCurrent.X >= FFixedCols && FCurrent.Y >= FFixedRows;
}

void TCustomGrid::SetEditorMode(bool value) {
    if (value) ShowEditor();
    else HideEditor(true);
}

void TCustomGrid::ShowEditor() {
    if (FEditorMode || !CanEditShow()) return;
    if (!FInplaceEdit) {
        FInplaceEdit = new TInplaceEdit(this);
        FInplaceEdit->SetParent(this);
    }
    ClampInView();
    FEditCell = FCurrent;
    FInplaceEdit->SetText(GetEditText(FCurrent.X, FCurrent.Y));
    FEditorMode = true;
    PlaceEditor();
    if (!FEditorMode) return;
    FInplaceEdit->SetFocus();
    FInplaceEdit->SelectAll();
}

void TCustomGrid::ShowEditorChar(char32_t ch) {
    ShowEditor();
    if (!FEditorMode) return;
    FInplaceEdit->SetText(ch ? UCS4StringToUnicodeString(UCS4String(1, ch)) : String());
    FInplaceEdit->SetSelStart(static_cast<int>(FInplaceEdit->Text().size()));
}

// The grid takes the focus back before the editor goes, so that leaving it stores nothing twice.
void TCustomGrid::HideEditor(bool store) {
    if (!FEditorMode) return;
    FEditorMode = false;
    if (FInplaceEdit->Focused() && CanFocus()) SetFocus();
    FInplaceEdit->Hide();
    InvalidateGrid();
    if (store) SetEditText(FEditCell.X, FEditCell.Y, FInplaceEdit->Text());
}

// Over its cell; a cell scrolled away takes the editor with it, its text stored.
void TCustomGrid::PlaceEditor() {
    const TRect cell = CellRect(FEditCell.X, FEditCell.Y);
    if (cell.IsEmpty()) {
        HideEditor(true);
        return;
    }
    FInplaceEdit->SetBounds(cell.left, cell.top, cell.Width(), cell.Height());
    FInplaceEdit->Show();
}

void TCustomGrid::EditorMovesCell(WORD key, TShiftState shift) {
    HideEditor(true);
    KeyDown(key, shift);
}

// ---------------------------------------------------------------------------------------------
// TDrawGrid and TStringGrid: what the editor edits

String TDrawGrid::GetEditText(int aCol, int aRow) {
    String value;
    if (OnGetEditText) OnGetEditText(this, aCol, aRow, value);
    return value;
}

void TDrawGrid::SetEditText(int aCol, int aRow, const String& value) {
    if (OnSetEditText) OnSetEditText(this, aCol, aRow, value);
}

String TStringGrid::GetEditText(int aCol, int aRow) {
    String value = Cells(aCol, aRow);
    if (OnGetEditText) OnGetEditText(this, aCol, aRow, value);
    return value;
}

void TStringGrid::SetEditText(int aCol, int aRow, const String& value) {
    if (value != Cells(aCol, aRow)) SetCells(aCol, aRow, value);
    TDrawGrid::SetEditText(aCol, aRow, value);
}

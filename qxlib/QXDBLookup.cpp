/*
 * A data-aware lookup control that shows rows of a list dataset and writes the chosen key into a
 * field of an edited record, or keeps it in FKeyValue when no data field is set. Two link objects
 * forward dataset events to the control: the data link re-reads the key from the master field, and
 * the list link rebuilds the list columns and the visible rows. In lookup mode, the list source,
 * key field and result column come from a lookup field's definition instead of the control's own
 * properties. TQXDBLookupList paints one row per buffered record of the list link and highlights
 * the row whose key matches. It handles arrow and page keys, incremental search, mouse drags with
 * timer autoscroll, and a five-step scroll bar. TQXPopupDataList is the same list in a popup
 * window that does not take activation.
 */
#include "qxlib/QXDBLookup.h"

#include "qxlib/Nclr.h"
#include "qxlib/QXTypes.h"
#include "vcl/SysUtils.h"
#include "win/Gdi.h"
#include "win/Windows.h"

#include <algorithm>
#include <cmath>

namespace {

// Two keys are the same only when comparing them succeeds and answers so; a comparison that
// raises (a text against a number) counts as a difference.
bool SameKey(const Variant& a, const Variant& b) {
    try {
        return a == b;
    } catch (const std::exception&) {
        return false;
    }
}

// The longest incremental search text; a further character is ignored.
constexpr int kMaxSearchLength = 32;

// Id of the autoscroll timer, set and killed on the list's own window; WM_TIMER acts only on this
// id.
constexpr UINT_PTR kScrollTimer = 1;

}  // namespace

// ---------------------------------------------------------------------------------------------
// The data links

void TQXDataSourceLink::ActiveChanged() {
    // Opening or closing the edited dataset resolves the data and master fields again.
    if (FDBLookupControl) FDBLookupControl->UpdateDataFields();
}

// Answers only when the asked-for field is this control's data field and the control can take
// focus; it then nulls *field before focusing.
void TQXDataSourceLink::FocusControl(TField** field) {
    if (!FDBLookupControl || !field || !*field || *field != FDBLookupControl->FDataField) return;
    if (!FDBLookupControl->CanFocus()) return;
    *field = nullptr;
    FDBLookupControl->SetFocus();
}

void TQXDataSourceLink::LayoutChanged() {
    if (FDBLookupControl) FDBLookupControl->UpdateDataFields();
}

// Only changes to the master field, or a whole-record change with a null field, reach SetKeyValue;
// the filter is in DataLinkRecordChanged.
void TQXDataSourceLink::RecordChanged(TField* field) {
    if (FDBLookupControl) FDBLookupControl->DataLinkRecordChanged(field);
}

void TQXListSourceLink::ActiveChanged() {
    if (FDBLookupControl) FDBLookupControl->UpdateListFields();
}

// Scrolling or data changes in the list dataset refresh the row counts and repaint through
// ListLinkDataChanged.
void TQXListSourceLink::DataSetChanged() {
    if (FDBLookupControl) FDBLookupControl->ListLinkDataChanged();
}

void TQXListSourceLink::LayoutChanged() {
    if (FDBLookupControl) FDBLookupControl->UpdateListFields();
}

// ---------------------------------------------------------------------------------------------
// TQXDBLookupControl

TQXDBLookupControl::TQXDBLookupControl(TComponent* owner)
    : TCustomControl(owner),
      FLookupSource(new TDataSource(nullptr)),
      FDataLink(new TQXDataSourceLink(this)),
      FListLink(new TQXListSourceLink(this)) {
    // No click events and no automatic capture: the controls raise Click and hold the mouse
    // themselves.
    FControlStyle = csOpaque;
    SetParentColor(false);
    SetTabStop(true);
    FDataLink->SetVisualControl(true);
    FListLink->SetVisualControl(true);
}

TQXDBLookupControl::~TQXDBLookupControl() {
    Destroying();
    // The back pointers are cleared before the links are deleted, so a link event raised during
    // teardown reaches no half-destroyed control; the lookup source is deleted last because the
    // list link may still point at it in lookup mode.
    FDataLink->FDBLookupControl = nullptr;
    FListLink->FDBLookupControl = nullptr;
    delete FListLink;
    delete FDataLink;
    delete FLookupSource;
}

void TQXDBLookupControl::SetDataSource(TDataSource* value) {
    // A fixed data source is kept while loading; FreeNotification lets Notification drop the
    // pointer when the source is freed.
    if (!(FDataLink->DataSourceFixed() && HasState(csLoading))) FDataLink->SetDataSource(value);
    if (value) value->FreeNotification(this);
}

void TQXDBLookupControl::SetDataField(const String& value) {
    if (value == FDataFieldName) return;
    FDataFieldName = value;
    UpdateDataFields();
}

void TQXDBLookupControl::SetKeyField(const String& value) {
    // Raises in lookup mode, where the key field comes from the lookup field, and inside a
    // DBCtrlGrid.
    CheckNotLookup();
    if (value == FKeyFieldName) return;
    FKeyFieldName = value;
    UpdateListFields();
}

void TQXDBLookupControl::SetListSource(TDataSource* value) {
    // Raises in lookup mode, where the list source is the private FLookupSource.
    CheckNotLookup();
    FListLink->SetDataSource(value);
    if (value) value->FreeNotification(this);
}

void TQXDBLookupControl::SetListField(const String& value) {
    if (value == FListFieldName) return;
    FListFieldName = value;
    UpdateListFields();
}

void TQXDBLookupControl::SetKeyValue(const Variant& value) {
    // Equal keys, and Null set over Null, skip KeyValueChanged; a comparison that raises counts as
    // a change and is stored.
    if (SameKey(value, FKeyValue)) return;
    FKeyValue = value;
    KeyValueChanged();
}

void TQXDBLookupControl::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == DataSource()) SetDataSource(nullptr);
    if (component == ListSource()) SetListSource(nullptr);
}

bool TQXDBLookupControl::CanModify() {
    // With no data source the control edits only its own key value; with one, a master field must
    // exist and be modifiable, so a data source without a data field gives false.
    return FListActive && !ReadOnly() && (!FDataLink->DataSource() || (FMasterField && FMasterField->CanModify()));
}

int TQXDBLookupControl::GetBorderSize() {
    TCreateParams params;
    CreateParams(params);
    RECT r = Rect(0, 0, 0, 0);
    // AdjustWindowRectEx grows the empty rect by the non-client frame, so the height is the top
    // plus bottom border, e.g. 1 + 1 = 2 for a plain one-pixel border.
    AdjustWindowRectEx(&r, params.Style, FALSE, params.ExStyle);
    return r.bottom - r.top;
}

int TQXDBLookupControl::GetTextHeight() {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Font()->Handle());
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // The font's height plus two pixels of spacing, e.g. tmHeight 13 gives 15-pixel rows.
    return metrics.tmHeight + 2;
}

void TQXDBLookupControl::UpdateDataFields() {
    FDataField = nullptr;
    FMasterField = nullptr;
    if (FDataLink->Active() && !FDataFieldName.empty()) {
        // Raises before resolving fields if the list dataset is linked to this control's data
        // source.
        CheckNotCircular();
        TDataSet* dataSet = FDataLink->DataSet();
        FDataField = GetFieldProperty(dataSet, this, FDataFieldName);
        // For a lookup field, the key stored in the record lives in its KeyFields field, so that
        // field becomes the master; otherwise the data field holds the key itself.
        FMasterField = FDataField->Lookup() ? GetFieldProperty(dataSet, this, FDataField->KeyFields()) : FDataField;
    }
    SetLookupMode(FDataField && FDataField->Lookup());
    // Null reloads the key from the master field, or sets Null when there is none.
    DataLinkRecordChanged(nullptr);
}

void TQXDBLookupControl::SetLookupMode(bool value) {
    if (value == FLookupMode) return;
    if (value) {
        // The flag is set before the list link is attached, so any list update the attachment
        // causes already sees lookup mode and the lookup key field name.
        FMasterField = GetFieldProperty(FDataField->DataSet(), this, FDataField->KeyFields());
        FLookupSource->SetDataSet(FDataField->LookupDataSet());
        FKeyFieldName = FDataField->LookupKeyFields();
        FLookupMode = true;
        FListLink->SetDataSource(FLookupSource);
    } else {
        // Leaving lookup mode detaches the list link first, then clears the key name and the
        // private source's dataset, so the list never points at a lookup dataset without a key
        // field.
        FListLink->SetDataSource(nullptr);
        FLookupMode = false;
        FKeyFieldName.clear();
        FLookupSource->SetDataSet(nullptr);
        FMasterField = FDataField;
    }
}

void TQXDBLookupControl::UpdateListFields() {
    // Everything is reset first, so a raised error leaves the list inactive with no fields.
    FListActive = false;
    FKeyField = nullptr;
    FListField = nullptr;
    FListFields.clear();
    FListFields.shrink_to_fit();
    if (!FListLink->Active() || FKeyFieldName.empty()) return;
    CheckNotCircular();
    TDataSet* dataSet = FListLink->DataSet();
    FKeyField = GetFieldProperty(dataSet, this, FKeyFieldName);
    try {
        dataSet->GetFieldList(FListFields, FListFieldName);
    } catch (const EDatabaseError&) {
        FListFields.clear();
        // A missing list field name is raised again with this control's own message; the partial
        // field list is dropped first.
        DatabaseError("Field " + FListFieldName + " not found", this);
    }
    if (FLookupMode) {
        // In lookup mode the lookup result field is always shown and searched; it is put in front
        // when the list field names do not include it.
        TField* result = GetFieldProperty(dataSet, this, FDataField->LookupResultField());
        if (std::find(FListFields.begin(), FListFields.end(), result) == FListFields.end())
            FListFields.insert(FListFields.begin(), result);
        FListField = result;
    } else {
        // An empty list field name shows the key field; FListFieldIndex picks the search column
        // and falls back to 0 when out of range, e.g. index 3 with two fields gives field 0.
        if (FListFields.empty()) FListFields.push_back(FKeyField);
        const bool inRange = FListFieldIndex >= 0 && FListFieldIndex < static_cast<int>(FListFields.size());
        FListField = FListFields[inRange ? static_cast<std::size_t>(FListFieldIndex) : 0];
    }
    FListActive = true;
}

void TQXDBLookupControl::DataLinkRecordChanged(TField* field) {
    // A null field means the whole record changed; otherwise only a master-field change matters.
    if (field && field != FMasterField) return;
    SetKeyValue(FMasterField ? FMasterField->Value() : Null);
}

bool TQXDBLookupControl::LocateKey() {
    NavigationLock lock(this);
    try {
        TDataSet* dataSet = FListLink->DataSet();
        // A Null key, no dataset, an inactive dataset, a failed Locate or any exception all give
        // false, and the list position is then left to the caller.
        if (FKeyValue.IsNull() || !dataSet || !dataSet->Active()) return false;
        const Variant key = FKeyValue;
        if (!dataSet->Locate(FKeyFieldName, FKeyValue, 0)) return false;
        // The key is written back after a successful Locate, so it stays the value asked for even
        // if the move changed FKeyValue.
        FKeyValue = key;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TQXDBLookupControl::SelectKeyValue(const Variant& value) {
    // Without a master field the key is kept in the control; with one, it is written only if the
    // data link enters edit, and the field change returns through RecordChanged into SetKeyValue.
    if (!FMasterField) SetKeyValue(value);
    else if (FDataLink->Edit()) FMasterField->SetValue(value);
    Repaint();
    Click();
}

void TQXDBLookupControl::ProcessSearchKey(char32_t key) {
    // Search works only on stored or internally calculated text columns; other columns ignore
    // typed characters.
    if (!FListField || (FListField->FieldKind() != fkData && FListField->FieldKind() != fkInternalCalc) ||
        (FListField->DataType() != ftString && FListField->DataType() != ftWideString))
        return;
    // Backspace (8) and Escape (27) only reset the search text.
    if (key == 8 || key == 27) {
        FSearchText.clear();
        return;
    }
    // A character the handlers cleared is none.
    if (key == 0 || !CanModify()) return;
    try {
        // At 32 characters the search stops growing, and a 33rd character is dropped without
        // moving.
        if (UTF8Length(FSearchText) >= kMaxSearchLength) return;
        TDataSet* dataSet = FListLink->DataSet();
        const String character = UnicodeToUTF8(key);
        // Tries the accumulated text first, then the character alone, as a case-insensitive
        // prefix: with "ab" and 'c' it tries "abc", then "c", and the one found becomes the new
        // search text.
        for (const String& candidate : {FSearchText + character, character}) {
            if (dataSet->Locate(FListField->FieldName(), candidate, loCaseInsensitive | loPartialKey)) {
                // Locate has moved the list dataset, so the key field now reads the found record's
                // key.
                SelectKeyValue(FKeyField->Value());
                FSearchText = candidate;
                return;
            }
        }
        FSearchText.clear();
    } catch (const std::exception&) {
        FSearchText.clear();
    }
}

void TQXDBLookupControl::CheckNotCircular() {
    // A list dataset linked to the data source would take part in the same record updates it
    // writes to, so this is refused.
    if (FListLink->Active() && FListLink->DataSet()->IsLinkedTo(DataSource()))
        DatabaseError("Circular datalinks are not allowed", this);
}

void TQXDBLookupControl::CheckNotLookup() {
    if (FLookupMode) DatabaseError("Property already defined by lookup field", this);
    if (FDataLink->DataSourceFixed()) DatabaseError("Operation not allowed in a DBCtrlGrid", this);
}

bool TQXDBLookupControl::UseRightToLeftAlignment() { return DBUseRightToLeftAlignment(this, FDataField); }

void TQXDBLookupControl::FillCell(const TRect& cell, bool selected, bool solid, TColor barLeft, TColor barRight) {
    TCanvas* canvas = Canvas();
    // Unselected cells use the canvas's current brush; selected ones are either solid highlight or
    // a gradient from barLeft to barRight with white text.
    if (!selected) {
        canvas->FillRect(cell);
    } else if (solid) {
        const TColor brush = canvas->Brush()->Color();
        canvas->Brush()->SetColor(clHighlight);
        canvas->Font()->SetColor(clHighlightText);
        canvas->FillRect(cell);
        // Only the brush is restored; the highlight text color stays on the font for the text
        // drawn next.
        canvas->Brush()->SetColor(brush);
    } else {
        qxFillGradient(canvas->Handle(), cell.left, cell.top, cell.right, cell.bottom, barLeft, barRight, true);
        canvas->Font()->SetColor(static_cast<TColor>(0xFFFFFF));
    }
}

int TQXDBLookupControl::DrawCellText(const String& text, TRect rect, int dx, int dy) {
    // Trailing spaces are dropped and the text rect is shifted by the computed offset; the caller
    // gets the previous background mode back.
    const String shown = TrimRight(text);
    OffsetRect(&rect, dx, dy);
    // Selecting a solid brush makes the background opaque again: the mode is set for each text.
    HDC dc = Canvas()->Handle();
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, shown.c_str(), -1, &rect, 0);
    return oldMode;
}

int TQXDBLookupControl::TextOffset(TAlignment alignment, int cellWidth, int textWidth) {
    // Right-to-left mirrors left and right; centered text stays centered.
    if (UseRightToLeftAlignment() && alignment != taCenter)
        alignment = alignment == taLeftJustify ? taRightJustify : taLeftJustify;
    switch (alignment) {
    // The right edge keeps 3 pixels free, e.g. a 40-pixel text in a 100-pixel cell starts at 57.
    case taRightJustify: return cellWidth - textWidth - 3;
    // A text wider than the cell starts left of it by half the excess, rounded down.
    case taCenter: return static_cast<int>(std::floor((cellWidth - textWidth) / 2.0));
    // Left-justified text and any other alignment start 2 pixels in.
    default: return 2;
    }
}

void TQXDBLookupControl::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_SETFOCUS:
        // Gaining focus starts a new incremental search.
        FSearchText.clear();
        FHasFocus = true;
        TCustomControl::Dispatch(message);
        Invalidate();
        return;
    case WM_KILLFOCUS:
        FHasFocus = false;
        TCustomControl::Dispatch(message);
        Invalidate();
        return;
    // The control keeps arrow keys and characters for itself instead of leaving them to dialog
    // navigation.
    case WM_GETDLGCODE: message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case WM_KEYDOWN:
        // The null-value shortcut clears the key when the control may modify; zeroing WParam
        // leaves later key handling with no key to act on.
        if (FNullValueKey != 0 && CanModify() &&
            ShortCut(static_cast<WORD>(message.WParam), KeyDataToShiftState(message.LParam)) == FNullValueKey) {
            FDataLink->Edit();
            // The key lives in the master field: a lookup field only shows what the key finds.
            if (FMasterField) FMasterField->Clear();
            message.WParam = 0;
        }
        break;
    case CM_ENABLEDCHANGED:
        TCustomControl::Dispatch(message);
        Invalidate();
        return;
    // Answers with this control's data link.
    case CM_GETDATALINK: message.Result = reinterpret_cast<LRESULT>(static_cast<TDataLink*>(FDataLink)); return;
    default: break;
    }
    TCustomControl::Dispatch(message);
}

// ---------------------------------------------------------------------------------------------
// TQXDBLookupList

TQXDBLookupList::TQXDBLookupList(TComponent* owner) : TQXDBLookupControl(owner) {
    FControlStyle |= csDoubleClicks;
    SetColor(clWindow);
    // SetRowCount only sets the height; FRowCount is worked out from a height in SetBounds.
    SetWidth(121);
    SetRowCount(7);
}

TQXDBLookupList::~TQXDBLookupList() {
    Destroying();
    // A running autoscroll timer is killed on the list's window.
    StopTimer();
}

void TQXDBLookupList::SetBarColorL(TColor value) {
    if (value == FBarColorL) return;
    FBarColorL = value;
    Repaint();
}

void TQXDBLookupList::SetBarColorR(TColor value) {
    if (value == FBarColorR) return;
    FBarColorR = value;
    Repaint();
}

void TQXDBLookupList::SetBorderStyle(TFormBorderStyle value) {
    if (value == FBorderStyle) return;
    FBorderStyle = value;
    // The window is recreated for the new border, then the height is set again to fit the rows to
    // the new border size.
    if (HasWidget()) RecreateWnd();
    SetRowCount(FRowCount);
}

void TQXDBLookupList::SetRowCount(int value) {
    // Clamped to 1..100 rows, e.g. 7 rows of 15 pixels with a 2-pixel border give a height of 107.
    value = std::clamp(value, 1, 100);
    SetHeight(value * GetTextHeight() + GetBorderSize());
}

void TQXDBLookupList::SetBounds(int left, int top, int width, int height) {
    const int textHeight = GetTextHeight();
    const int border = GetBorderSize();
    // As many whole rows as fit, at least one, and the height is snapped to them: 100 pixels with
    // 15-pixel rows and a 2-pixel border give 6 rows and 92 pixels.
    const int rows = std::max(1, (height - border) / textHeight);
    FRowCount = rows;
    if (FListLink->BufferCount() != rows) {
        // The list link buffers exactly the visible rows, so row i on screen is buffered record i.
        FListLink->SetBufferCount(rows);
        ListLinkDataChanged();
    }
    TQXDBLookupControl::SetBounds(left, top, width, rows * textHeight + border);
}

void TQXDBLookupList::CreateParams(TCreateParams& params) {
    TQXDBLookupControl::CreateParams(params);
    params.Style |= WS_BORDER;
}

void TQXDBLookupList::WidgetCreated() {
    TQXDBLookupControl::WidgetCreated();
    UpdateScrollBar();
}

int TQXDBLookupList::GetKeyIndex() {
    if (FKeyValue.IsNull()) return -1;
    // Walks the buffered rows, restoring the active record after each read, and returns the row
    // holding the key, or -1 when it is Null or not visible.
    for (int i = 0; i < FRecordCount; ++i) {
        FListLink->SetActiveRecord(i);
        const Variant value = FKeyField->Value();
        FListLink->SetActiveRecord(FRecordIndex);
        if (SameKey(value, FKeyValue)) return i;
    }
    return -1;
}

void TQXDBLookupList::KeyValueChanged() {
    // While the list itself is selecting, the position is kept; otherwise the list moves to the
    // key, or to its first record when the key is not found.
    if (FListActive && !FLockPosition && !LocateKey()) FListLink->DataSet()->First();
    FSelectedItem = FListField ? FListField->DisplayText() : String();
}

void TQXDBLookupList::UpdateListFields() {
    try {
        // The row state is refreshed whether or not the rebuild raises, and the error is then
        // passed on.
        TQXDBLookupControl::UpdateListFields();
    } catch (...) {
        if (FListActive) KeyValueChanged();
        else ListLinkDataChanged();
        throw;
    }
    if (FListActive) KeyValueChanged();
    else ListLinkDataChanged();
}

void TQXDBLookupList::ListLinkDataChanged() {
    if (FListActive) {
        FRecordIndex = FListLink->ActiveRecord();
        FRecordCount = FListLink->RecordCount();
        // False only with no key while at the start of the list dataset; Paint then highlights the
        // first row.
        FKeySelected = !FKeyValue.IsNull() || !FListLink->DataSet()->Bof();
    } else {
        FRecordIndex = 0;
        FRecordCount = 0;
        FKeySelected = false;
    }
    if (HasWidget()) {
        UpdateScrollBar();
        Invalidate();
    }
}

void TQXDBLookupList::UpdateScrollBar() {
    if (!HasWidget()) return;
    int position = 0;
    int maximum = 0;
    // The bar shows only when the buffer is full and holds more than one row, with positions 0 at
    // the start, 4 at the end and 2 anywhere between.
    if (FRecordCount == FRowCount && FRowCount > 1) {
        maximum = 4;
        TDataSet* dataSet = FListLink->DataSet();
        position = dataSet->Bof() ? 0 : dataSet->Eof() ? 4 : 2;
    }
    HWND handle = Handle();
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_POS;
    // An unchanged position, range and visibility skip the update.
    if (GetScrollInfo(handle, SB_VERT, &info) && info.nPos == position && info.nMax == maximum &&
        winScrollBarShown(handle, SB_VERT) == (maximum > 0))
        return;
    info.nMin = 0;
    info.nMax = maximum;
    info.nPos = position;
    SetScrollInfo(handle, SB_VERT, &info, TRUE);
    // An empty range hides the bar, as it does on the system.
    ShowScrollBar(handle, SB_VERT, maximum > 0);
}

void TQXDBLookupList::SelectCurrent() {
    // A list source closed under a drag leaves nothing to pick.
    if (!FListActive) return;
    // Locks the position so KeyValueChanged keeps the list on the picked record while the key is
    // written; the lock is released on errors too.
    FLockPosition = true;
    try {
        SelectKeyValue(FKeyField->Value());
    } catch (...) {
        FLockPosition = false;
        throw;
    }
    FLockPosition = false;
}

void TQXDBLookupList::SelectItemAt(int x, int y) {
    if (!FListActive) return;
    NavigationLock lock(this);
    // Clamping to the client area makes a drag outside pick the first or last visible row; e.g. y
    // = 40 with 15-pixel rows is row 2, and from active row 0 the link moves by 2.
    y = std::clamp(y, 0, std::max(0, ClientHeight() - 1));
    FListLink->MoveBy(y / GetTextHeight() - FRecordIndex);
    SelectCurrent();
}

void TQXDBLookupList::KeyDown(WORD& key, TShiftState shift) {
    TQXDBLookupControl::KeyDown(key, shift);
    if (!CanModify()) return;
    int move = 0;
    switch (key) {
    case VK_UP:
    case VK_LEFT: move = -1; break;
    case VK_DOWN:
    case VK_RIGHT: move = 1; break;
    // A page is one row fewer than the visible rows, e.g. 6 for 7 rows, so one row stays in view.
    case VK_PRIOR: move = 1 - FRowCount; break;
    case VK_NEXT: move = FRowCount - 1; break;
    case VK_HOME:
    case VK_END: break;
    default: return;
    }
    FSearchText.clear();
    TDataSet* dataSet = FListLink->DataSet();
    if (key == VK_HOME) {
        dataSet->First();
    } else if (key == VK_END) {
        dataSet->Last();
    } else {
        // The move starts from the key's row; when the key is not visible, the list is relocated
        // to it and the move is dropped, so the first press only brings the key back.
        const int keyIndex = GetKeyIndex();
        if (keyIndex >= 0) {
            dataSet->MoveBy(keyIndex - FRecordIndex);
        } else {
            KeyValueChanged();
            move = 0;
        }
        dataSet->MoveBy(move);
    }
    SelectCurrent();
}

void TQXDBLookupList::KeyPress(char32_t& key) {
    TQXDBLookupControl::KeyPress(key);
    ProcessSearchKey(key);
}

void TQXDBLookupList::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) {
        FSearchText.clear();
        // Outside a popup the list takes focus first, and a refused focus ends the click.
        if (!FPopup) {
            SetFocus();
            if (!Focused()) return;
        }
        if (CanModify()) {
            if (shift & ssDouble) {
                // A double click fires only on the active record's row.
                if (y / GetTextHeight() == FRecordIndex) DblClick();
            } else {
                SetMouseCapture(true);
                FTracking = true;
                SelectItemAt(x, y);
            }
        }
    }
    TQXDBLookupControl::MouseDown(button, shift, x, y);
}

void TQXDBLookupList::MouseMove(TShiftState shift, int x, int y) {
    if (FTracking) {
        SelectItemAt(x, y);
        // The last mouse y drives the autoscroll, which runs while it lies outside the client
        // area.
        FMousePos = y;
        TimerScroll();
    }
    TQXDBLookupControl::MouseMove(shift, x, y);
}

void TQXDBLookupList::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (FTracking) {
        // Tracking stops before the last pick, so the timer and capture are gone when the key is
        // written.
        StopTracking();
        SelectItemAt(x, y);
    }
    TQXDBLookupControl::MouseUp(button, shift, x, y);
}

void TQXDBLookupList::StopTracking() {
    if (!FTracking) return;
    StopTimer();
    FTracking = false;
    SetMouseCapture(false);
}

void TQXDBLookupList::StopTimer() {
    if (!FTimerActive) return;
    KillTimer(Handle(), kScrollTimer);
    FTimerActive = false;
}

void TQXDBLookupList::TimerScroll() {
    int move;
    int distance;
    // Only a pointer above or below the client area scrolls, one row per tick; inside it the timer
    // stops.
    if (FMousePos < 0) {
        move = -1;
        distance = -FMousePos;
    } else if (FMousePos >= ClientHeight()) {
        move = 1;
        distance = FMousePos - ClientHeight() + 1;
    } else {
        StopTimer();
        return;
    }
    if (!FListActive) {
        StopTracking();
        return;
    }
    {
        NavigationLock lock(this);
        // The key is written only when the link really moved, so at either end nothing is selected
        // again.
        if (FListLink->MoveBy(move) != 0) SelectCurrent();
    }
    // Further out, faster: 200 ms one pixel out, every 50 ms ten pixels out.
    SetTimer(Handle(), kScrollTimer, static_cast<UINT>(std::max(0, 200 - 15 * distance)), nullptr);
    FTimerActive = true;
}

void TQXDBLookupList::VerticalScroll(int code, int position) {
    FSearchText.clear();
    if (!FListLink->Active()) return;
    TDataSet* dataSet = FListLink->DataSet();
    NavigationLock lock(this);
    // Moves are relative to the active row and aim just past the buffered window: with index 2 of
    // 7 rows, line up is -3, line down 5, page up -8 and page down 10.
    const int pageUp = -FRecordIndex - FRecordCount + 1;
    const int pageDown = FRecordCount - FRecordIndex + FRecordCount - 2;
    switch (code) {
    case SB_LINEUP: dataSet->MoveBy(-FRecordIndex - 1); break;
    case SB_LINEDOWN: dataSet->MoveBy(FRecordCount - FRecordIndex); break;
    case SB_PAGEUP: dataSet->MoveBy(pageUp); break;
    case SB_PAGEDOWN: dataSet->MoveBy(pageDown); break;
    case SB_THUMBPOSITION:
        // Thumb positions 1 and 3 page, 0 and 4 go to the ends, and 2 does nothing.
        switch (position) {
        case 0: dataSet->First(); break;
        case 1: dataSet->MoveBy(pageUp); break;
        case 3: dataSet->MoveBy(pageDown); break;
        case 4: dataSet->Last(); break;
        default: break;
        }
        break;
    case SB_TOP: dataSet->First(); break;
    case SB_BOTTOM: dataSet->Last(); break;
    default: break;
    }
}

void TQXDBLookupList::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_CANCELMODE: StopTracking(); break;
    case WM_NCPAINT:
        TQXDBLookupControl::Dispatch(message);
        // A popup draws a one-pixel frame in FrameColor around its whole window.
        if (FPopup) {
            HDC dc = GetWindowDC(Handle());
            RECT r = Rect(0, 0, Width(), Height());
            HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(FrameColor)));
            FrameRect(dc, &r, brush);
            DeleteObject(brush);
            ReleaseDC(Handle(), dc);
        }
        return;
    case WM_TIMER:
        if (message.WParam == kScrollTimer) TimerScroll();
        return;
    case WM_VSCROLL: VerticalScroll(LOWORD(message.WParam), HIWORD(message.WParam)); return;
    case CM_FONTCHANGED:
        TQXDBLookupControl::Dispatch(message);
        // Setting the same height again refits the rows to the new font's row height.
        SetHeight(Height());
        return;
    default: break;
    }
    TQXDBLookupControl::Dispatch(message);
}

void TQXDBLookupList::Paint() {
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(Font());
    // All columns but the last are DisplayWidth letters of "W" plus 4 pixels, e.g. 10 × 8 + 4 =
    // 84; the last fills the rest, and a one-pixel separator follows each inner column.
    const int letterWidth = canvas->TextWidth("W");
    const int rowHeight = canvas->TextHeight("0p") + 2;
    const int lastColumn = static_cast<int>(FListFields.size()) - 1;
    const bool onFace = ColorToRGB(Color()) == ColorToRGB(clBtnFace);
    canvas->Pen()->SetColor(onFace ? clBtnShadow : clBtnFace);
    HDC dc = canvas->Handle();
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const int clientWidth = ClientWidth();
    for (int i = 0; i < FRowCount; ++i) {
        const int top = i * rowHeight;
        const int bottom = top + rowHeight;
        canvas->Font()->SetColor(Enabled() ? Font()->Color() : clGrayText);
        canvas->Brush()->SetColor(Color());
        bool selected = !FKeySelected && i == 0;
        // Rows past the buffered records are painted blank.
        if (i >= FRecordCount) {
            canvas->FillRect(Rect(0, top, clientWidth, bottom));
            continue;
        }
        FListLink->SetActiveRecord(i);
        // The row holding the key is highlighted with white text.
        if (!FKeyValue.IsNull() && SameKey(FKeyField->Value(), FKeyValue)) {
            canvas->Font()->SetColor(static_cast<TColor>(0xFFFFFF));
            selected = true;
        }
        int x = 0;
        for (int j = 0; j <= lastColumn; ++j) {
            TField* field = FListFields[static_cast<std::size_t>(j)];
            const int width = j < lastColumn ? field->DisplayWidth() * letterWidth + 4 : clientWidth - x;
            PaintCell(field, Rect(x, top, x + width, bottom), width, selected);
            x += width;
            if (j == lastColumn) break;
            canvas->MoveTo(x, top);
            canvas->LineTo(x, bottom);
            ++x;
            // Columns that start past the client width are not painted.
            if (x >= clientWidth) break;
        }
    }
    // The link's active record is put back to the dataset's current row after painting.
    if (FRecordCount != 0) FListLink->SetActiveRecord(FRecordIndex);
    SetBkMode(canvas->Handle(), oldMode);
}

// One list field's text in its cell, on the bar when the row is selected.
void TQXDBLookupList::PaintCell(TField* field, const TRect& cell, int width, bool selected) {
    const String text = field->DisplayText();
    // The offset uses the full cell width passed in, so alignment is within this column.
    const int offset = TextOffset(field->Alignment(), width, Canvas()->TextWidth(text));
    FillCell(cell, selected, OwnerDrawTextSolid, FBarColorL, FBarColorR);
    DrawCellText(text, cell, offset, 1);
}

// ---------------------------------------------------------------------------------------------
// TQXPopupDataList

TQXPopupDataList::TQXPopupDataList(TComponent* owner) : TQXDBLookupList(owner) {
    FControlStyle |= csNoDesignVisible | csReplicatable;
    FPopup = true;
    // The combo box keeps the focus while its list is open.
    SetTabStop(false);
}

void TQXPopupDataList::CreateParams(TCreateParams& params) {
    TQXDBLookupList::CreateParams(params);
    // The inherited style is replaced: a bordered popup tool window, drop shadow only where
    // available.
    params.Style = WS_POPUP | WS_BORDER;
    params.ExStyle = WS_EX_TOOLWINDOW;
    params.WindowClass.style |= CS_SAVEBITS;
    if (qxDropShadowAvailable()) params.WindowClass.style |= CS_DROPSHADOW;
}

void TQXPopupDataList::Dispatch(TMessage& message) {
    if (message.Msg == WM_MOUSEACTIVATE) {
        // Clicking the list does not activate it, so activation stays with the window that opened
        // it.
        message.Result = MA_NOACTIVATE;
        return;
    }
    TQXDBLookupList::Dispatch(message);
}

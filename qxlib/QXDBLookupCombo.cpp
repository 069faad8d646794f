// The lookup combo box of QXDBLookup.
#include "qxlib/QXDBLookup.h"

#include "qxlib/Nclr.h"
#include "vcl/SysUtils.h"
#include "win/Gdi.h"
#include "win/Windows.h"

#include <algorithm>
#include <cmath>

namespace {

// The key as text; empty when it has none.
String KeyText(const Variant& key) {
    // A key whose conversion to text throws a std::exception gives empty text. For change
    // detection it then counts the same as any other key that gives empty text.
    try {
        return key.AsString();
    } catch (const std::exception&) {
        return String();
    }
}

}  // namespace

TQXDBLookupCombo::TQXDBLookupCombo(TComponent* owner)
    : TQXDBLookupControl(owner), FDataList(new TQXPopupDataList(this)) {
    FControlStyle |= csReplicatable;
    // The button is as wide as the system's vertical scroll bar plus 2. For example, a metric of
    // 17 gives a 19-pixel button.
    FButtonWidth = GetSystemMetrics(SM_CXVSCROLL) + 2;
    FDataList->SetVisible(false);
    // The list is hidden before it gets its parent, so it never shows until DropDown has placed
    // it.
    FDataList->SetParent(this);
    // A release in the drop-down goes to ListMouseUp. It closes the list and accepts the pick only
    // when the release lies inside the list.
    FDataList->OnMouseUp = [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
        ListMouseUp(sender, button, shift, x, y);
    };
    // The drop-down starts with the combo box's bar colours, and SetBarColorL and SetBarColorR
    // keep the two in step from then on.
    FDataList->SetBarColorL(FBarColorL);
    FDataList->SetBarColorR(FBarColorR);
    SetColor(clWindow);
    SetWidth(145);
}

TQXDBLookupCombo::~TQXDBLookupCombo() { Destroying(); }

void TQXDBLookupCombo::SetBarColorL(TColor value) {
    FBarColorL = value;
    FDataList->SetBarColorL(value);
    Repaint();
}

void TQXDBLookupCombo::SetBarColorR(TColor value) {
    FBarColorR = value;
    FDataList->SetBarColorR(value);
    Repaint();
}

void TQXDBLookupCombo::SetBounds(int left, int top, int width, int height) {
    // The requested height is ignored. For example, a font 13 pixels high gives a text height of
    // 15, and with a border size of 2 the height is 15 + 2 + 4 = 21.
    TQXDBLookupControl::SetBounds(left, top, width, GetTextHeight() + GetBorderSize() + 4);
}

void TQXDBLookupCombo::CreateParams(TCreateParams& params) {
    TQXDBLookupControl::CreateParams(params);
    // WS_BORDER reserves the one-pixel non-client frame that DrawBorder paints over after each
    // WM_NCPAINT.
    params.Style |= WS_BORDER;
}

// ---------------------------------------------------------------------------------------------
// Key and list

void TQXDBLookupCombo::KeyValueChanged() {
    // LocateKey moves the list data set to the key's record, so FListField then reads that record.
    // Without an active list or a matching record, the text is empty and left-aligned.
    if (FListActive && LocateKey()) {
        FText = FListField->DisplayText();
        FAlignment = FListField->Alignment();
    } else {
        FText.clear();
        FAlignment = taLeftJustify;
    }
    Invalidate();
}

void TQXDBLookupCombo::UpdateListFields() {
    TQXDBLookupControl::UpdateListFields();
    // FListField may be another field after the list fields are resolved again, so the shown text
    // is rebuilt from it.
    KeyValueChanged();
}

// Without a data field the key follows the list: a list moved back to its beginning by someone
// else leaves no key.
void TQXDBLookupCombo::ListLinkDataChanged() {
    // The key comes from the edited record when there is a data field. Moves made under this
    // control's lock or the drop-down's lock are its own and leave the key alone.
    if (FDataField || !FListActive || FNavigationLock != 0 || FDataList->FNavigationLock != 0) return;
    if (FListLink->DataSet()->Bof()) SetKeyValue(Null);
}

void TQXDBLookupCombo::RefreshValues() { FLastValue = KeyText(FKeyValue); }

void TQXDBLookupCombo::CheckChange() {
    // For example, a noted "5" with key 5 raises nothing, while a key of 7 gives "7", which
    // differs and raises OnChange.
    if (KeyText(FKeyValue) != FLastValue) DoChange();
}

void TQXDBLookupCombo::DoChange() {
    // The value is noted before the event, so a second CheckChange without a new change raises
    // nothing.
    RefreshValues();
    if (OnChange) OnChange(this);
}

bool TQXDBLookupCombo::Erase() {
    if (!Enabled()) return false;
    // The open list is closed without accepting, so its selection writes no key.
    if (FListVisible) CloseUp(false);
    TDataSet* dataSet = DataSource() ? DataSource()->DataSet() : nullptr;
    // An empty data set has no record whose field could be erased.
    if (!dataSet || dataSet->IsEmpty()) return false;
    TField* field = dataSet->FindField(FDataFieldName);
    // Nothing is written through a read-only control or into a field that cannot take it.
    if (!field || ReadOnly() || !field->CanModify()) return false;
    // The value is noted before the write, so CheckChange below compares the key after posting
    // with the key before the erase.
    RefreshValues();
    bool erased = false;
    // Only integer types (set to 0) and string types (set to empty) are erased. For any other
    // type, or a field that is already 0 or empty, nothing is edited and the method answers false.
    switch (field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
        if (field->AsInteger() != 0) {
            dataSet->Edit();
            field->SetAsInteger(0);
            erased = true;
        }
        break;
    case ftString:
    case ftWideString:
        if (!field->AsString().empty()) {
            dataSet->Edit();
            field->SetAsString(String());
            erased = true;
        }
        break;
    default: break;
    }
    // Post and the change check run only when the data set is in edit state after the write.
    if (erased && dataSet->State() == dsEdit) {
        dataSet->Post();
        CheckChange();
    }
    return erased;
}

// ---------------------------------------------------------------------------------------------
// The drop-down list

void TQXDBLookupCombo::DropDown() {
    // The lock lasts for the whole method. ListLinkDataChanged then ignores the list moves made
    // while the drop-down is set up, such as the locate done by SetKeyValue.
    NavigationLock lock(this);
    if (FListVisible || !FListActive) return;
    if (OnDropDown) OnDropDown(this);
    FDataList->SetColor(Color());
    FDataList->SetFont(Font());
    FDataList->SetWidth(DropDownWidth > 0 ? DropDownWidth : Width());
    FDataList->SetReadOnly(!CanModify());
    const int records = FListLink->DataSet()->RecordCount();
    // For example, 3 records give 3 rows and 20 records give DropDownRows (7). A record count
    // below 1 also gives DropDownRows.
    FDataList->SetRowCount(records < 1 ? DropDownRows : std::min(records, DropDownRows));
    FDataList->SetKeyField(FKeyFieldName);
    // The list fields are passed as names joined by ";" with a trailing ";", such as "Name;City;".
    // The shown field's index is passed with them, so the drop-down shows and searches the same
    // field.
    String names;
    int index = 0;
    for (std::size_t i = 0; i < FListFields.size(); ++i) {
        names += FListFields[i]->FieldName() + ";";
        if (FListFields[i] == FListField) index = static_cast<int>(i);
    }
    FDataList->SetListField(names);
    FDataList->SetListFieldIndex(index);
    FDataList->SetListSource(FListLink->DataSource());
    // The key goes in last, after the list source, so the drop-down can mark the current record.
    FDataList->SetKeyValue(FKeyValue);

    // The pop-up is placed on the screen, so the combo box's top-left corner is turned into screen
    // coordinates.
    const TPoint corner = Parent() ? Parent()->ClientToScreen(Point(Left(), Top())) : Point(Left(), Top());
    const int listWidth = FDataList->Width();
    const int listHeight = FDataList->Height();
    int y = corner.y + Height();
    // For example, with a screen 768 high, a combo box bottom at 700 and a list 120 high, 820
    // exceeds 768, so the list goes above the field at its top minus 120.
    if (y + listHeight > Screen->Height()) y = corner.y - listHeight;
    TDropDownAlign align = DropDownAlign;
    // Mirrored text swaps left and right alignment; centred alignment stays as it is.
    if (align != daCenter && DBUseRightToLeftAlignment(this, FListField)) align = align == daLeft ? daRight : daLeft;
    int x = corner.x;
    // daRight lines up the right edges. For example, a 200-wide list under a 145-wide combo box
    // moves 55 pixels left; daCenter moves it floor(55 / 2.0) = 27 pixels.
    if (align == daRight) x -= listWidth - Width();
    else if (align == daCenter) x -= static_cast<int>(std::floor((listWidth - Width()) / 2.0));
    FDataList->SetBounds(x, y, listWidth, listHeight);
    FDataList->SetVisible(true);
    FDataList->BringToFront();

    FListVisible = true;
    // The key is noted on opening, so the CheckChange in CloseUp reports only a change made
    // through the list.
    RefreshValues();
    FDataList->OwnerDrawTextSolid = OwnerDrawTextSolid;
    Repaint();
    if (OnAfterPopup) {
        // Pending messages are processed first, which lets the new list paint before OnAfterPopup
        // runs.
        Application->ProcessMessages();
        OnAfterPopup(this);
    }
}

void TQXDBLookupCombo::CloseUp(bool accept) {
    if (FListVisible) {
        // Whatever control holds the mouse capture, such as the list during a drag, is told to
        // cancel its mode first.
        if (TControl* captor = GetCaptureControl()) captor->Perform(WM_CANCELMODE);
        // Closing because the focus goes elsewhere must not take it back.
        if (!FLosingFocus) SetFocus();
        // The list's key is read before its list source is detached below.
        const Variant listValue = FDataList->KeyValue();
        FDataList->SetVisible(false);
        FListVisible = false;
        // Without a source, the hidden list stops following the list data set until the next
        // DropDown sets it again.
        FDataList->SetListSource(nullptr);
        Invalidate();
        FSearchText.clear();
        if (accept && CanModify()) SelectKeyValue(listValue);
        if (OnCloseUp) OnCloseUp(this);
    }
    // CheckChange runs on every accept, even when the list was not open.
    if (accept) CheckChange();
}

void TQXDBLookupCombo::ListMouseUp(TObject*, TMouseButton button, TShiftState, int x, int y) {
    // The coordinates are in the list's client space, so a release outside the list cancels.
    if (button == mbLeft) CloseUp(FDataList->ClientRect().Contains(Point(x, y)));
}

// ---------------------------------------------------------------------------------------------
// Keys

void TQXDBLookupCombo::KeyDown(WORD& key, TShiftState shift) {
    // The list data set moved by Up and Down below is then not taken as someone else's move in
    // ListLinkDataChanged.
    NavigationLock lock(this);
    if (key == VK_DELETE) {
        // A zeroed key reaches neither the base class nor the drop-down.
        if (IgnoreDelKey) key = 0;
        else if (Erase()) key = 0;
    }
    // The combo box's own OnKeyDown runs before the base class handling and may change or zero the
    // key.
    if (OnKeyDown) OnKeyDown(this, key, shift);
    TQXDBLookupControl::KeyDown(key, shift);
    // Alt with Up or Down toggles the list. A plain Up or Down with the list closed steps through
    // the list data set directly.
    if (FListActive && (key == VK_UP || key == VK_DOWN)) {
        if (shift & ssAlt) {
            if (FListVisible) CloseUp(true);
            else DropDown();
            key = 0;
        } else if (!FListVisible) {
            RefreshValues();
            TDataSet* dataSet = FListLink->DataSet();
            // For example, with the key on the third record, Down moves to the fourth. When no
            // record holds the key, the first record is taken.
            if (LocateKey()) dataSet->MoveBy(key == VK_UP ? -1 : 1);
            else dataSet->First();
            SelectKeyValue(FKeyField->Value());
            CheckChange();
            key = 0;
        }
    }
    // Keys still unhandled while the list is open go to the drop-down, so it moves its own
    // selection.
    if (key != 0 && FListVisible) FDataList->KeyDown(key, shift);
}

// Printable characters of the code page the library was written for: "!" to "z" and the Cyrillic
// letters.
bool TQXDBLookupCombo::DropsDown(char32_t key) {
    return (key >= U'!' && key <= U'z') || (key >= U'\u0410' && key <= U'\u044F') || key == U'\u0401' ||
           key == U'\u0451';
}

void TQXDBLookupCombo::KeyPress(char32_t& key) {
    if (Enabled()) {
        // Without SpaceAsChar, Space toggles the list and is consumed. With it, Space only opens
        // the list and stays a character for the search.
        if (key == U' ') {
            if (!SpaceAsChar) {
                key = 0;
                if (FListVisible) CloseUp(true);
                else DropDown();
            } else if (!FListVisible) {
                DropDown();
            }
        } else if (DropsDown(key) && !FListVisible) {
            DropDown();
        }
    }
    if (OnKeyPress) OnKeyPress(this, key);
    TQXDBLookupControl::KeyPress(key);
    // With the list closed, the combo box searches itself. With it open, Enter accepts, Escape
    // (27) cancels, and every other key goes to the list.
    if (!FListVisible) {
        ProcessSearchKey(key);
    } else if (key == U'\r' || key == 27) {
        CloseUp(key == U'\r');
    } else {
        FDataList->KeyPress(key);
    }
}

// ---------------------------------------------------------------------------------------------
// Mouse

TRect TQXDBLookupCombo::ButtonRect() {
    // For example, a client width of 141 and a 19-pixel button give the button x from 122 to 141,
    // at full height.
    return Rect(ClientWidth() - FButtonWidth, 0, ClientWidth(), ClientHeight());
}

void TQXDBLookupCombo::TrackButton(int x, int y) {
    const bool pressed = ButtonRect().Contains(Point(x, y));
    // Only a change between inside and outside the button causes a repaint.
    if (pressed == FPressed) return;
    FPressed = pressed;
    Repaint();
}

void TQXDBLookupCombo::StopTracking() {
    if (!FTracking) return;
    // The point (-1, -1) lies outside the button, so the pressed look is released.
    TrackButton(-1, -1);
    FTracking = false;
    SetMouseCapture(false);
}

void TQXDBLookupCombo::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) {
        SetFocus();
        // When the focus does not arrive, the click ends here without the base class's handling.
        if (!Focused()) return;
        if (Color() != FColorFocused) SetColor(FColorFocused);
        if (FListVisible) {
            CloseUp(false);
        } else if (FListActive) {
            // The capture lets the combo box keep getting moves and the release outside itself,
            // which MouseMove uses to hand a drag to the list.
            SetMouseCapture(true);
            FTracking = true;
            TrackButton(x, y);
            DropDown();
        }
    }
    TQXDBLookupControl::MouseDown(button, shift, x, y);
}

// A drag from the field into the open list goes on as a selection there.
void TQXDBLookupCombo::MouseMove(TShiftState shift, int x, int y) {
    if (FTracking) {
        TrackButton(x, y);
        if (FListVisible) {
            // The point goes through screen coordinates into the list's client coordinates.
            const TPoint p = FDataList->ScreenToClient(ClientToScreen(Point(x, y)));
            if (FDataList->ClientRect().Contains(p)) {
                StopTracking();
                // A made-up left-button press at that point starts a selection in the list, which
                // then carries on the drag.
                FDataList->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
                return;
            }
        }
    }
    TQXDBLookupControl::MouseMove(shift, x, y);
}

void TQXDBLookupCombo::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    StopTracking();
    TQXDBLookupControl::MouseUp(button, shift, x, y);
}

bool TQXDBLookupCombo::DoMouseWheelDown(TShiftState, TPoint) {
    // The wheel acts only while the list is open, as an Up or Down key that KeyDown forwards to
    // the drop-down.
    return FListVisible && Perform(WM_KEYDOWN, VK_DOWN, 0) != 0;
}

bool TQXDBLookupCombo::DoMouseWheelUp(TShiftState, TPoint) {
    return FListVisible && Perform(WM_KEYDOWN, VK_UP, 0) != 0;
}

// ---------------------------------------------------------------------------------------------
// Messages

void TQXDBLookupCombo::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_KILLFOCUS:
        // The flag keeps CloseUp from taking the focus back. The catch clears it again before
        // rethrowing, so a failing CloseUp does not leave it set.
        TQXDBLookupControl::Dispatch(message);
        FLosingFocus = true;
        try {
            CloseUp(false);
        } catch (...) {
            FLosingFocus = false;
            throw;
        }
        FLosingFocus = false;
        return;
    // Cancelling the mode ends the button tracking; the message then still reaches the base class.
    case WM_CANCELMODE: StopTracking(); break;
    case WM_NCPAINT:
        // The base class draws the non-client area first, and the own frame and button are painted
        // over it.
        TQXDBLookupControl::Dispatch(message);
        DrawBorder();
        DrawButton();
        return;
    case CM_CANCELMODE: {
        // LParam names the control that cancelled the mode. The list stays open only when that
        // control is this combo box or its drop-down.
        const auto* sender = reinterpret_cast<TControl*>(message.LParam);
        if (sender != this && sender != FDataList) CloseUp(false);
        return;
    }
    case CM_DIALOGKEY:
        // Result 1 claims Enter and Escape while the list is open, so the form does not use them
        // for itself.
        if (FListVisible && (message.WParam == VK_RETURN || message.WParam == VK_ESCAPE)) {
            CloseUp(message.WParam == VK_RETURN);
            message.Result = 1;
            return;
        }
        break;
    case CM_FONTCHANGED:
        TQXDBLookupControl::Dispatch(message);
        // Height 0 passes through SetBounds, which replaces it with the height the new font needs.
        SetHeight(0);
        return;
    case CM_TEXTCHANGED:
        TQXDBLookupControl::Dispatch(message);
        Invalidate();
        return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
        // The hover state is always noted. The repaint and the events are skipped at design time,
        // when disabled, or while the list is open.
        FMouseInside = message.Msg == CM_MOUSEENTER;
        if (!HasState(csDesigning) && Enabled() && !FListVisible) {
            // The frame and the button take their hover look at the next painting.
            Invalidate();
            const TNotifyEvent& notice = FMouseInside ? OnMouseEnter : OnMouseLeave;
            if (notice) notice(this);
        }
        break;
    }
    default: break;
    }
    TQXDBLookupControl::Dispatch(message);
}

// ---------------------------------------------------------------------------------------------
// Painting

void TQXDBLookupCombo::Paint() {
    // The control's own colour and font colour follow the state: disabled, focused, or enabled.
    if (!Enabled()) {
        SetColor(FColorDisabled);
        Font()->SetColor(static_cast<TColor>(0x808080));
    } else if (Focused()) {
        SetColor(FColorFocused);
        Font()->SetColor(FColorFocusedFnt);
    } else {
        SetColor(ColorEnabled);
        Font()->SetColor(ColorEnabledFnt);
    }
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(Font());
    canvas->Brush()->SetColor(Color());
    const bool paintCopy = (ControlState() & csPaintCopy) != 0;
    // The gradient bar with white text is shown only while focused with the list closed, and not
    // when painting a copy.
    const bool selected = FHasFocus && !FListVisible && !paintCopy;
    if (selected) canvas->Font()->SetColor(static_cast<TColor>(0xFFFFFF));
    else canvas->Font()->SetColor(Enabled() ? Font()->Color() : clGrayText);

    String text = FText;
    TAlignment alignment = FAlignment;
    // When a copy is painted and the data field is a lookup field, its text and alignment come
    // from the field itself.
    if (paintCopy && FDataField && FDataField->Lookup()) {
        text = FDataField->DisplayText();
        alignment = FDataField->Alignment();
    } else if (HasState(csDesigning) && !FDataField) {
        text = Name();
    }
    const int width = ClientWidth() - FButtonWidth;
    // For example, right-aligned text 60 wide in a 122-wide cell starts at 122 - 60 - 3 = 59.
    const int offset = TextOffset(alignment, width, canvas->TextWidth(text));
    const TRect r = Rect(1, 1, width - 1, ClientHeight() - 1);
    FillCell(r, selected, OwnerDrawTextSolid, FBarColorL, FBarColorR);
    // DrawCellText answers the background mode it replaced, and that mode is restored here.
    SetBkMode(canvas->Handle(), DrawCellText(text, r, offset, 2));
    DrawBorder();
    DrawButton();
}

TColor TQXDBLookupCombo::BorderColor() {
    const bool focused = Focused();
    // The inactive colour applies when disabled, designing, or neither focused nor hovered.
    // Otherwise hovering takes the mouse colour over the active one.
    if (!Enabled() || HasState(csDesigning) || (!focused && !FMouseInside)) return FBorderInactiveColor;
    return FMouseInside ? BorderMouseColor : FBorderActiveColor;
}

void TQXDBLookupCombo::DrawBorder() {
    // Nothing is drawn while the control is loading.
    if (HasState(csLoading)) return;
    HWND window = Handle();
    // A window DC covers the non-client area, so the frame lands on the WS_BORDER pixels.
    HDC dc = GetWindowDC(window);
    if (!dc) return;
    const TColor outer = BorderColor();
    // The drop-down's frame takes the same colour as the outer frame.
    FDataList->FrameColor = outer;
    RECT r = Rect(0, 0, Width(), Height());
    HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(outer)));
    FrameRect(dc, &r, brush);
    DeleteObject(brush);
    if (FListVisible) {
        // The frame opens toward the list below it.
        HPEN pen = CreatePen(PS_SOLID, 1, static_cast<COLORREF>(ColorToRGB(FColorFocused)));
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, 1, Height() - 1, nullptr);
        LineTo(dc, Width() - 1, Height() - 1);
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    // The inner ring takes the field's background, or FColorDisabled when disabled, so the outer
    // frame looks one pixel wide.
    InflateRect(&r, -1, -1);
    brush = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(Enabled() ? Color() : FColorDisabled)));
    FrameRect(dc, &r, brush);
    DeleteObject(brush);
    ReleaseDC(window, dc);
}

void TQXDBLookupCombo::DrawButton() {
    TColor outline = FBorderInactiveColor;
    TColor fill = FBtnInactiveColor;
    TColor mark = FMarkInactiveColor;
    const bool designing = HasState(csDesigning);
    // The cases are tried in order: disabled, hovered with the list closed, then hovered or
    // focused (including a hover while the list is open, with MarkDownColor when open). Everything
    // else keeps the inactive colours.
    if (!Enabled()) {
        fill = FBtnDisableColor;
        mark = FMarkGrayedColor;
    } else if (!designing && FMouseInside && !FListVisible) {
        outline = BorderMouseColor;
        fill = BtnMouseColor;
        mark = MarkMouseColor;
    } else if (!designing && (FMouseInside || Focused())) {
        outline = FBorderActiveColor;
        fill = FBtnActiveColor;
        mark = FListVisible ? MarkDownColor : FMarkActiveColor;
    }
    TCanvas* canvas = Canvas();
    TRect r = ButtonRect();
    InflateRect(&r, -1, -1);
    // With the list open, the button reaches one pixel lower, over the frame's bottom line.
    if (FListVisible) ++r.bottom;
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetColor(outline);
    canvas->Brush()->SetColor(fill);
    canvas->Rectangle(r);
    TRect inside = r;
    InflateRect(&inside, -1, -1);
    qxFillLightGradientVert(canvas->Handle(), inside.left, inside.top, inside.right, inside.bottom, ColorToRGB(fill),
                            false, false);
    // The mark is a small arrow pointing down, drawn around the button's centre. For example,
    // centre (10, 10) gives the points (8,9), (12,9), (10,11), (9,10) and (11,10).
    const int cx = r.left + (r.right - r.left) / 2;
    const int cy = r.top + (r.bottom - r.top) / 2;
    canvas->Pen()->SetColor(mark);
    canvas->Polyline({Point(cx - 2, cy - 1), Point(cx + 2, cy - 1), Point(cx, cy + 1), Point(cx - 1, cy), Point(cx + 1, cy)});
}

// QXDBLookup: the first library's data-aware lookup controls. Both bind two data sources: the edited
// one, whose data field takes the chosen key, and the list source, whose records offer the choices
// (a key field and one or more list fields shown to the user). The lookup list shows a window of the
// list's records and marks the key's record with a gradient bar; the lookup combo box shows the
// list text of the key's record in a flat field with a drop-down button and drops a lookup list
// down as a pop-up window. In lookup-field mode the data field is a lookup field of its data set,
// and the list is that field's lookup data set. The absence of a key is the Null variant.
//
// Warning: the combo box's OnKeyDown, OnKeyPress, OnMouseEnter and OnMouseLeave are its own fields
// and hide the base classes' fields of the same names, which stay unassigned.
#pragma once

#include "vcl/Controls.h"
#include "vcl/DB.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

#include <vector>

class TQXDBLookupControl;

// Tells the control of its edited data source's changes.
class TQXDataSourceLink : public TDataLink {
public:
    explicit TQXDataSourceLink(TQXDBLookupControl* control) : FDBLookupControl(control) {}

protected:
    void ActiveChanged() override;
    void FocusControl(TField** field) override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;

private:
    friend class TQXDBLookupControl;
    TQXDBLookupControl* FDBLookupControl;
};

// Tells the control of its list data set's changes.
class TQXListSourceLink : public TDataLink {
public:
    explicit TQXListSourceLink(TQXDBLookupControl* control) : FDBLookupControl(control) {}

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void LayoutChanged() override;

private:
    friend class TQXDBLookupControl;
    TQXDBLookupControl* FDBLookupControl;
};

// The common base of the lookup list and the lookup combo box; never made by itself.
class TQXDBLookupControl : public TCustomControl {
public:
    ~TQXDBLookupControl() override;

    // ---- Published properties ----
    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* value);
    const String& DataField() const { return FDataFieldName; }
    void SetDataField(const String& value);
    // Empty in lookup-field mode, where the data field's lookup definition names the key.
    String KeyField() const { return FLookupMode ? String() : FKeyFieldName; }
    void SetKeyField(const String& value);
    // None in lookup-field mode, where the list is the data field's lookup data set.
    TDataSource* ListSource() const { return FLookupMode ? nullptr : FListLink->DataSource(); }
    void SetListSource(TDataSource* value);
    // One or more field names separated by ";".
    const String& ListField() const { return FListFieldName; }
    void SetListField(const String& value);
    // Which of the list fields is shown and searched; takes effect when the list fields are resolved.
    int ListFieldIndex() const { return FListFieldIndex; }
    void SetListFieldIndex(int value) { FListFieldIndex = value; }
    // The key combination that clears the data field; 0: none.
    TShortCut NullValueKey() const { return FNullValueKey; }
    void SetNullValueKey(TShortCut value) { FNullValueKey = value; }
    bool ReadOnly() const { return FDataLink->ReadOnly(); }
    void SetReadOnly(bool value) { FDataLink->SetReadOnly(value); }

    // ---- Public ----
    const Variant& KeyValue() const { return FKeyValue; }
    void SetKeyValue(const Variant& value);

    // ---- State ----
    const String& SearchText() const { return FSearchText; }
    bool ListActive() const { return FListActive; }
    bool LookupMode() const { return FLookupMode; }
    // The shown and searched list field, and all the list fields in order.
    TField* ListFieldObject() const { return FListField; }
    const std::vector<TField*>& ListFields() const { return FListFields; }

protected:
    explicit TQXDBLookupControl(TComponent* owner);

    virtual bool CanModify();
    // The height the window's frame adds.
    virtual int GetBorderSize();
    // The font's height on the screen, plus 2.
    virtual int GetTextHeight();
    virtual void KeyValueChanged() {}
    // Moves the list data set to the key's record; false when there is none (or anything failed).
    virtual bool LocateKey();
    // The incremental search by the typed character.
    virtual void ProcessSearchKey(char32_t key);
    // Writes the key into the master field (the key value follows), or takes it as the key value
    // without one; then repaints and raises Click.
    virtual void SelectKeyValue(const Variant& value);
    virtual void ListLinkDataChanged() {}
    virtual void UpdateDataFields();
    virtual void UpdateListFields();

    void CheckNotCircular();
    void CheckNotLookup();
    void DataLinkRecordChanged(TField* field);
    void SetLookupMode(bool value);
    // Whether texts and alignments are mirrored for the data field: never on this system.
    bool UseRightToLeftAlignment();
    // Where a text starts in a cell by its alignment (mirrored right to left): 2 pixels in from the
    // left, 3 from the right, or in the middle.
    int TextOffset(TAlignment alignment, int cellWidth, int textWidth);
    // Fills a cell on the canvas: with the brush, or when selected in the system's highlight
    // colours (solid) or with the gradient bar from left to right under a white font.
    void FillCell(const TRect& cell, bool selected, bool solid, TColor barLeft, TColor barRight);
    // Draws the text, trimmed at the right, on a transparent background into the rectangle moved
    // by the offsets; answers the background mode it replaced.
    int DrawCellText(const String& text, TRect rect, int dx, int dy);

    void Notification(TComponent* component, TOperation operation) override;
    void Dispatch(TMessage& message) override;

    // Raised while the control itself moves the list data set.
    class NavigationLock {
    public:
        explicit NavigationLock(TQXDBLookupControl* control) : FCounter(control->FNavigationLock) { ++FCounter; }
        ~NavigationLock() { --FCounter; }
        NavigationLock(const NavigationLock&) = delete;
        NavigationLock& operator=(const NavigationLock&) = delete;

    private:
        int& FCounter;
    };

    TDataSource* FLookupSource;
    TQXDataSourceLink* FDataLink;
    TQXListSourceLink* FListLink;
    String FDataFieldName;
    String FKeyFieldName;
    String FListFieldName;
    String FSearchText;
    int FListFieldIndex = 0;
    int FNavigationLock = 0;
    TField* FDataField = nullptr;
    // The field that holds the key in the edited data set: the data field, or in lookup-field mode
    // the field its key fields name.
    TField* FMasterField = nullptr;
    TField* FKeyField = nullptr;
    TField* FListField = nullptr;
    std::vector<TField*> FListFields;
    Variant FKeyValue = Null;
    bool FLookupMode = false;
    bool FListActive = false;
    bool FHasFocus = false;
    TShortCut FNullValueKey = 0;

private:
    friend class TQXDataSourceLink;
    friend class TQXListSourceLink;
};

// A data-aware list box: one row per record of a window of the list data set, one column per list
// field; the key's record carries a gradient bar, and a record the user picks (keys, mouse, scroll
// bar, typed search) gives its key to the data field.
class TQXDBLookupList : public TQXDBLookupControl {
public:
    explicit TQXDBLookupList(TComponent* owner);
    ~TQXDBLookupList() override;

    // ---- Published properties ----
    TColor BarColorL() const { return FBarColorL; }
    void SetBarColorL(TColor value);
    TColor BarColorR() const { return FBarColorR; }
    void SetBarColorR(TColor value);
    // Selected cells in the system's highlight colours instead of the gradient bar.
    bool OwnerDrawTextSolid = false;
    // Stored; the window always has a one-pixel border.
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle value);
    // Rows shown, 1 to 100; the height follows.
    int RowCount() const { return FRowCount; }
    void SetRowCount(int value);

    // ---- State ----
    // The list text of the key's record.
    const String& SelectedItem() const { return FSelectedItem; }
    // The colour of the frame round the drop-down list.
    TColor FrameColor = clBlack;

    // The height always holds whole rows; the list link buffers as many records.
    void SetBounds(int left, int top, int width, int height) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void WidgetCreated() override;
    void Paint() override;
    void KeyValueChanged() override;
    void ListLinkDataChanged() override;
    void UpdateListFields() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char32_t& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Dispatch(TMessage& message) override;

    // The buffered record that holds the key; -1 when none does.
    int GetKeyIndex();
    void SelectCurrent();
    void SelectItemAt(int x, int y);
    void StopTracking();
    void StopTimer();
    // One step of the scrolling while the mouse is dragged above or below the rows.
    void TimerScroll();
    void UpdateScrollBar();
    void VerticalScroll(int code, int position);

    bool FPopup = false;
    bool FKeySelected = false;
    bool FTracking = false;
    bool FTimerActive = false;
    bool FLockPosition = false;
    int FRecordIndex = 0;
    int FRecordCount = 0;
    int FRowCount = 0;
    int FMousePos = 0;
    String FSelectedItem;
    TFormBorderStyle FBorderStyle = bsSingle;
    TColor FBarColorL = 0xB56A6A;
    TColor FBarColorR = 0xC99292;

private:
    friend class TQXDBLookupCombo;
    void PaintCell(TField* field, const TRect& cell, int width, bool selected);
};

// The combo box's drop-down: a lookup list in a pop-up window with a frame, never activated by a click.
class TQXPopupDataList : public TQXDBLookupList {
public:
    explicit TQXPopupDataList(TComponent* owner);

protected:
    void CreateParams(TCreateParams& params) override;
    void Dispatch(TMessage& message) override;
};

// A data-aware lookup combo box: a one-line field with the list text of the key's record and a
// drop-down button; the list drops down under the field (above it at the screen's bottom). It
// paints its own flat frame and button in state colours, shows the text on a gradient bar while
// focused, erases the data field with Delete and raises OnChange when the user changes the key.
class TQXDBLookupCombo : public TQXDBLookupControl {
public:
    explicit TQXDBLookupCombo(TComponent* owner);
    ~TQXDBLookupCombo() override;

    // ---- Published properties ----
    int DropDownRows = 7;
    // The drop-down list's width; 0 or less: the combo box's.
    int DropDownWidth = 0;
    TDropDownAlign DropDownAlign = daLeft;
    // Space is a character for the search instead of the drop-down key.
    bool SpaceAsChar = false;
    // Delete is swallowed without erasing.
    bool IgnoreDelKey = false;
    // The focused text and the drop-down's selection in the system's highlight colours.
    bool OwnerDrawTextSolid = false;
    TColor BarColorL() const { return FBarColorL; }
    void SetBarColorL(TColor value);
    TColor BarColorR() const { return FBarColorR; }
    void SetBarColorR(TColor value);
    TColor BorderMouseColor = 0xC08080;
    TColor BorderActiveColor() const { return FBorderActiveColor; }
    void SetBorderActiveColor(TColor value) { ChangeProperty(FBorderActiveColor, value); }
    TColor BorderInactiveColor() const { return FBorderInactiveColor; }
    void SetBorderInactiveColor(TColor value) { ChangeProperty(FBorderInactiveColor, value); }
    TColor MarkMouseColor = 0x804000;
    TColor MarkActiveColor() const { return FMarkActiveColor; }
    void SetMarkActiveColor(TColor value) { ChangeProperty(FMarkActiveColor, value); }
    TColor MarkInactiveColor() const { return FMarkInactiveColor; }
    void SetMarkInactiveColor(TColor value) { ChangeProperty(FMarkInactiveColor, value); }
    TColor MarkGrayedColor() const { return FMarkGrayedColor; }
    void SetMarkGrayedColor(TColor value) { ChangeProperty(FMarkGrayedColor, value); }
    TColor MarkDownColor = 0xFFFFFF;
    TColor BtnMouseColor = 0xCDCDCD;
    TColor BtnActiveColor() const { return FBtnActiveColor; }
    void SetBtnActiveColor(TColor value) { ChangeProperty(FBtnActiveColor, value); }
    TColor BtnInactiveColor() const { return FBtnInactiveColor; }
    void SetBtnInactiveColor(TColor value) { ChangeProperty(FBtnInactiveColor, value); }
    TColor BtnDisableColor() const { return FBtnDisableColor; }
    void SetBtnDisableColor(TColor value) { ChangeProperty(FBtnDisableColor, value); }
    TColor ColorFocused() const { return FColorFocused; }
    void SetColorFocused(TColor value) { ChangeProperty(FColorFocused, value); }
    TColor ColorFocusedFnt() const { return FColorFocusedFnt; }
    void SetColorFocusedFnt(TColor value) { ChangeProperty(FColorFocusedFnt, value); }
    TColor ColorDisabled() const { return FColorDisabled; }
    void SetColorDisabled(TColor value) { ChangeProperty(FColorDisabled, value); }
    TColor ColorEnabled = clWindow;
    TColor ColorEnabledFnt = clWindowText;

    // ---- Operations ----
    virtual void DropDown();
    virtual void CloseUp(bool accept);
    // Notes the key value as text, the base of change detection.
    void RefreshValues();
    // Raises OnChange when the key value's text differs from the one noted last.
    void CheckChange();
    // Empties the data field (0 or empty text) when it holds something and can be modified, and
    // posts; answers whether something was erased.
    bool Erase();

    // ---- State ----
    TQXPopupDataList* DataList() const { return FDataList; }
    bool ListVisible() const { return FListVisible; }
    // The list text of the key's record, as shown.
    const String& ShownText() const { return FText; }
    int ButtonWidth() const { return FButtonWidth; }

    // The height is fixed by the font.
    void SetBounds(int left, int top, int width, int height) override;

    // ---- Events ----
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    // After the drop-down list has been painted.
    TNotifyEvent OnAfterPopup;
    TNotifyEvent OnChange;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyDown;

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;
    void KeyValueChanged() override;
    void ListLinkDataChanged() override;
    void UpdateListFields() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char32_t& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
    bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;
    void Dispatch(TMessage& message) override;

    void DoChange();
    void TrackButton(int x, int y);
    void StopTracking();
    void DrawBorder();
    void DrawButton();
    void ListMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);

private:
    TRect ButtonRect();
    // The outer frame's colour in the present state.
    TColor BorderColor();
    // A character that drops the list down.
    static bool DropsDown(char32_t key);

    TQXPopupDataList* FDataList;
    int FButtonWidth;
    String FText;
    String FLastValue;
    bool FListVisible = false;
    bool FPressed = false;
    bool FTracking = false;
    bool FMouseInside = false;
    // Set while the combo box is losing the focus: closing the list then leaves the focus alone.
    bool FLosingFocus = false;
    TAlignment FAlignment = taLeftJustify;
    TColor FBarColorL = 0xB56A6A;
    TColor FBarColorR = 0xC99292;
    TColor FBorderActiveColor = 0xC08080;
    TColor FBorderInactiveColor = 0xA7A7A7;
    TColor FMarkActiveColor = 0x000000;
    TColor FMarkInactiveColor = 0x804000;
    TColor FMarkGrayedColor = 0x808080;
    TColor FBtnActiveColor = 0xCF9E9E;
    TColor FBtnInactiveColor = 0xCDCDCD;
    TColor FBtnDisableColor = 0xDADADA;
    TColor FColorFocused = 0xEAFFFF;
    TColor FColorFocusedFnt = clWindowText;
    TColor FColorDisabled = clBtnFace;
};

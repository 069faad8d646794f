// DB: data sets over an in-memory table, their fields, data sources and data links.
//
// A data set holds its records in memory; they outlive Close, so opening the data set again reads
// them afresh as a query run again would. The cursor, Bof and Eof, MoveBy, bookmarks, Locate, the
// edit states and the disabling of controls follow the framework. Data links see the data set
// through a window of records of their own (BufferCount records round the current one), in which
// ActiveRecord picks the record the fields read.
#pragma once

#include "vcl/Classes.h"
#include "vcl/StdCtrls.h"  // TAlignment
#include "vcl/Variants.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TDataSource;
class TDataLink;

class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// Raises EDatabaseError with the message, after "<component name>: " when the component has a name.
[[noreturn]] void DatabaseError(const String& message, TComponent* component = nullptr);

enum TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate, ftTime,
    ftDateTime, ftGraphic, ftWideString
};

// fkData fields hold the table's values; a lookup field shows the value its key fields find in
// another data set; calculated fields have no value here.
enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum TDataEvent {
    deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange, deUpdateRecord, deUpdateState,
    deCheckBrowseMode, deFocusControl
};

using TLocateOptions = unsigned;
constexpr TLocateOptions loCaseInsensitive = 1u << 0;
constexpr TLocateOptions loPartialKey = 1u << 1;

using TDataSetNotifyEvent = std::function<void(TDataSet* dataSet)>;

// ---- Fields --------------------------------------------------------------------------------------

// A column of a data set. Its value is read from the data set's active record; it is written only
// while the data set is being edited or inserted into, and the data links hear of each change.
// Values convert to and from the field's type; a text that is not of the type raises EConvertError.
class TField : public TComponent {
public:
    ~TField() override;

    TDataSet* DataSet() const { return FDataSet; }
    // Adds the field to the data set's fields (a closed data set only); null takes it out.
    void SetDataSet(TDataSet* value);
    const String& FieldName() const { return FFieldName; }
    void SetFieldName(const String& value);
    TFieldKind FieldKind() const { return FFieldKind; }
    void SetFieldKind(TFieldKind value) { FFieldKind = value; }
    TFieldType DataType() const { return FDataType; }
    int Size() const { return FSize; }
    void SetSize(int value) { FSize = value; }
    // The field name unless set.
    String DisplayLabel() const { return FDisplayLabel.empty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const String& value) { FDisplayLabel = value; }
    // Characters the field's text usually takes; the type's default unless set.
    int DisplayWidth() const { return FDisplayWidth > 0 ? FDisplayWidth : DefaultWidth(); }
    void SetDisplayWidth(int value) { FDisplayWidth = value; }
    // Numbers are right-aligned, everything else left-aligned, unless set.
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value) { FAlignment = value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { FVisible = value; }

    // Lookup fields: the record of LookupDataSet whose LookupKeyFields equal this data set's
    // KeyFields gives the value of its LookupResultField (Null when there is none).
    TDataSet* LookupDataSet() const { return FLookupDataSet; }
    void SetLookupDataSet(TDataSet* value);
    const String& LookupKeyFields() const { return FLookupKeyFields; }
    void SetLookupKeyFields(const String& value) { FLookupKeyFields = value; }
    const String& LookupResultField() const { return FLookupResultField; }
    void SetLookupResultField(const String& value) { FLookupResultField = value; }
    const String& KeyFields() const { return FKeyFields; }
    void SetKeyFields(const String& value) { FKeyFields = value; }
    bool Lookup() const { return FFieldKind == fkLookup; }

    // Null on a closed data set and on an empty one.
    Variant Value() const;
    void SetValue(const Variant& value);
    bool IsNull() const { return Value().IsNull(); }
    void Clear() { SetValue(Null); }
    String AsString() const { return IsNull() ? String() : GetAsString(); }
    void SetAsString(const String& value);
    int AsInteger() const;
    void SetAsInteger(int value) { SetValue(value); }
    double AsFloat() const;
    void SetAsFloat(double value) { SetValue(value); }
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime value) { SetValue(Variant::FromDateTime(value)); }
    bool AsBoolean() const;
    void SetAsBoolean(bool value) { SetValue(value); }
    // The text to edit the value in; empty for Null.
    String Text() const { return GetText(false); }
    void SetText(const String& value) { SetAsString(value); }
    // The text that shows the value.
    String DisplayText() const { return GetText(true); }

    // Data fields that are not read-only, of a data set that can be modified.
    bool CanModify() const;
    // Asks the data links to put the focus on the control that shows this field.
    void FocusControl();

protected:
    TField(TComponent* owner, TFieldType dataType);
    void Notification(TComponent* component, TOperation operation) override;
    // The value as text (never Null).
    virtual String GetAsString() const { return GetText(false); }
    virtual String GetText(bool displayText) const;
    virtual int DefaultWidth() const { return 10; }
    // The value in the field's own type; raises where it has none.
    virtual Variant Converted(const Variant& value) const { return value; }
    [[noreturn]] void RangeError(const String& text, const char* what) const;

private:
    friend class TDataSet;
    Variant LookupValue() const;

    TDataSet* FDataSet = nullptr;
    String FFieldName;
    TFieldKind FFieldKind = fkData;
    TFieldType FDataType = ftUnknown;
    int FSize = 0;
    String FDisplayLabel;
    int FDisplayWidth = 0;
    TAlignment FAlignment = taLeftJustify;
    bool FReadOnly = false;
    bool FVisible = true;
    TDataSet* FLookupDataSet = nullptr;
    String FLookupKeyFields;
    String FLookupResultField;
    String FKeyFields;
    // The table column of a data field while the data set is open; -1 otherwise.
    int FFieldNo = -1;
};

class TStringField : public TField {
public:
    explicit TStringField(TComponent* owner);

protected:
    TStringField(TComponent* owner, TFieldType dataType);
    int DefaultWidth() const override { return Size(); }
    Variant Converted(const Variant& value) const override;
};

class TWideStringField : public TStringField {
public:
    explicit TWideStringField(TComponent* owner) : TStringField(owner, ftWideString) {}
};

// Numbers: right-aligned.
class TNumericField : public TField {
protected:
    TNumericField(TComponent* owner, TFieldType dataType);
};

// Whole numbers in the type's range; a value outside it raises EDatabaseError.
class TIntegerField : public TNumericField {
public:
    explicit TIntegerField(TComponent* owner) : TIntegerField(owner, ftInteger, -2147483648LL, 2147483647LL) {}

protected:
    TIntegerField(TComponent* owner, TFieldType dataType, std::int64_t minValue, std::int64_t maxValue);
    int DefaultWidth() const override { return 11; }
    Variant Converted(const Variant& value) const override;

private:
    std::int64_t FMinValue;
    std::int64_t FMaxValue;
};

class TSmallintField : public TIntegerField {
public:
    explicit TSmallintField(TComponent* owner) : TIntegerField(owner, ftSmallint, -32768, 32767) {}

protected:
    int DefaultWidth() const override { return 6; }
};

class TWordField : public TIntegerField {
public:
    explicit TWordField(TComponent* owner) : TIntegerField(owner, ftWord, 0, 65535) {}

protected:
    int DefaultWidth() const override { return 5; }
};

// Floating-point numbers, shown in general format with Precision significant digits; a currency
// field shows the currency string, and edits with the currency's decimals.
class TFloatField : public TNumericField {
public:
    explicit TFloatField(TComponent* owner) : TFloatField(owner, ftFloat) {}

    bool Currency() const { return FCurrency; }
    void SetCurrency(bool value) { FCurrency = value; }
    int Precision() const { return FPrecision; }
    void SetPrecision(int value) { FPrecision = value; }

protected:
    TFloatField(TComponent* owner, TFieldType dataType);
    String GetAsString() const override;
    String GetText(bool displayText) const override;
    int DefaultWidth() const override { return FPrecision + 1; }
    Variant Converted(const Variant& value) const override;

private:
    bool FCurrency = false;
    int FPrecision = 15;
};

class TCurrencyField : public TFloatField {
public:
    explicit TCurrencyField(TComponent* owner);
};

// A decimal number, kept here as a floating-point one.
class TBCDField : public TFloatField {
public:
    explicit TBCDField(TComponent* owner) : TFloatField(owner, ftBCD) {}
};

// Shows "True" or "False"; reads those texts back ignoring case.
class TBooleanField : public TField {
public:
    explicit TBooleanField(TComponent* owner) : TField(owner, ftBoolean) {}

protected:
    String GetText(bool displayText) const override;
    int DefaultWidth() const override { return 5; }
    Variant Converted(const Variant& value) const override;
};

// A date and time: shown as "dd.mm.yyyy", followed by " h:mm:ss" when it has a time of day.
// Texts are not read back into dates.
class TDateTimeField : public TField {
public:
    explicit TDateTimeField(TComponent* owner) : TDateTimeField(owner, ftDateTime) {}

protected:
    TDateTimeField(TComponent* owner, TFieldType dataType);
    String GetText(bool displayText) const override;
    int DefaultWidth() const override { return 18; }
    Variant Converted(const Variant& value) const override;
};

class TDateField : public TDateTimeField {
public:
    explicit TDateField(TComponent* owner) : TDateTimeField(owner, ftDate) {}

protected:
    int DefaultWidth() const override { return 10; }
};

class TTimeField : public TDateTimeField {
public:
    explicit TTimeField(TComponent* owner) : TDateTimeField(owner, ftTime) {}

protected:
    int DefaultWidth() const override { return 8; }
};

// A picture's bytes; its text names the type: "(GRAPHIC)", or "(graphic)" while empty.
class TGraphicField : public TField {
public:
    explicit TGraphicField(TComponent* owner) : TField(owner, ftGraphic) {}

protected:
    String GetAsString() const override { return Value().AsString(); }
    String GetText(bool displayText) const override;
};

// ---- Field definitions ---------------------------------------------------------------------------

struct TFieldDef {
    String Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;
};

// The table's columns. A data set opened without fields of its own makes a field for each.
class TFieldDefs {
public:
    void Add(const String& name, TFieldType dataType, int size = 0) { FItems.push_back({name, dataType, size}); }
    int Count() const { return static_cast<int>(FItems.size()); }
    const TFieldDef& Items(int index) const { return FItems.at(static_cast<std::size_t>(index)); }
    int IndexOf(const String& name) const;
    void Clear() { FItems.clear(); }

private:
    std::vector<TFieldDef> FItems;
};

// ---- Data sets -----------------------------------------------------------------------------------

// Identifies a record whatever order the data set shows; empty when there was no record.
struct TBookmark {
    std::int64_t Record = -1;
    bool operator==(const TBookmark&) const = default;
};

class TDataSet : public TComponent {
public:
    explicit TDataSet(TComponent* owner);
    ~TDataSet() override;

    // ---- Structure ----
    TFieldDefs* FieldDefs() { return &FFieldDefs; }
    int FieldCount() const { return static_cast<int>(FFields.size()); }
    TField* Fields(int index) const { return FFields.at(static_cast<std::size_t>(index)); }
    // By name, ignoring case; FieldByName raises EDatabaseError "Field '<name>' not found".
    TField* FindField(const String& name) const;
    TField* FieldByName(const String& name) const;
    // The fields of the names separated by ";", in that order; raises as FieldByName does.
    void GetFieldList(std::vector<TField*>& list, const String& fieldNames) const;

    // ---- Opening ----
    bool Active() const { return FState != dsInactive; }
    void SetActive(bool value);
    // Reads the records afresh in the table's order, goes to the first and raises AfterOpen, then
    // AfterScroll unless empty.
    void Open() { SetActive(true); }
    // A pending edit is cancelled.
    void Close() { SetActive(false); }
    TDataSetState State() const { return FState; }

    // ---- Cursor ----
    // Each move posts a pending edit (CheckBrowseMode) and raises AfterScroll. Bof is set by First
    // and by a move that could not go back; Eof by Last and by a move that could not go on; any
    // other move clears both.
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // Answers the number of records moved, negative going back.
    int MoveBy(int distance);
    bool Bof() const { return FBof; }
    bool Eof() const { return FEof; }
    // A closed data set counts as empty.
    bool IsEmpty() const { return !Active() || FOrder.empty(); }
    int RecordCount() const { return Active() ? static_cast<int>(FOrder.size()) : 0; }
    // 1-based position of the current record; 0 when there is none.
    int RecNo() const { return Active() && FCurrent >= 0 ? FCurrent + 1 : 0; }
    void SetRecNo(int value);
    TBookmark Bookmark() const;
    // Goes to the record, which the data links then show in the middle of their windows; raises
    // EDatabaseError "Record not found" for a record the data set no longer has.
    void SetBookmark(const TBookmark& value);
    bool BookmarkValid(const TBookmark& value) const { return PositionOf(value) >= 0; }
    // Goes to the first record whose fields (names separated by ";") hold the values (a single
    // field only), texts compared whole or as a prefix, with or without case; false leaves the
    // cursor where it was.
    bool Locate(const String& keyFields, const Variant& keyValues, TLocateOptions options);
    // The result field of the first record whose key field holds the value, without moving the
    // cursor; Null when there is none.
    Variant Lookup(const String& keyFields, const Variant& keyValues, const String& resultFields) const;

    // ---- Editing ----
    bool CanModify() const { return Active() && !FReadOnly; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    // An empty data set inserts instead.
    void Edit();
    // A new empty record before the current one, or after the last.
    void Insert();
    void Append();
    void Post();
    void Cancel();
    // Posts a modified edit, cancels an unmodified one.
    void CheckBrowseMode();
    bool Modified() const { return FModified; }
    // Append, the values in field order (as many as given), Post.
    void AppendRecord(std::initializer_list<Variant> values);

    // ---- Data links ----
    // While disabled the data links hear nothing; enabling tells them the whole data set changed.
    // The data set's own events (AfterScroll) still run.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }
    // Whether the data source is this data set's.
    bool IsLinkedTo(TDataSource* dataSource) const;

    TDataSetNotifyEvent AfterOpen;
    TDataSetNotifyEvent AfterScroll;

protected:
    void DataEvent(TDataEvent event, std::intptr_t info);
    void CheckActive() const;
    // Resets the records to the table's order and the cursor to the first one.
    virtual void OpenCursor();
    virtual void CloseCursor() {}
    // The records in the order shown, as indexes of the table's rows.
    std::vector<std::int64_t>& Order() { return FOrder; }
    int Current() const { return FCurrent; }
    // After the order changed: back to the record that was current, shown in the middle of the
    // data links' windows.
    void ResyncTo(const TBookmark& bookmark);
    // The field's value in the record at the position; Null where there is none.
    Variant ValueAt(const TField* field, int position) const;

private:
    friend class TField;
    friend class TDataSource;
    friend class TDataLink;

    using Row = std::vector<Variant>;

    void SetState(TDataSetState value);
    void BindFields();
    void AddField(TField* field);
    void RemoveField(TField* field);
    int PositionOf(const TBookmark& bookmark) const;
    // Moves the cursor to the position; the data links' windows follow, centred or scrolled as
    // little as possible.
    void MoveTo(int position, TDataEvent event, bool centre);
    void FitLinkWindows(bool centre);
    void BeginInsertAppend(bool append);
    void AddDataSource(TDataSource* source);
    void RemoveDataSource(TDataSource* source);
    // The row the fields read: the data links may point it at another record of their windows.
    Row* CurrentRow();
    void SetFieldValue(TField* field, const Variant& value);
    TField* SingleKeyField(const String& keyFields) const;
    // The position of the first record whose field matches the key; -1 when none does.
    int FindRecord(const TField* field, const Variant& key, TLocateOptions options) const;

    TFieldDefs FFieldDefs;
    std::vector<TField*> FFields;
    // Fields the data set made itself from its definitions; it frees them.
    std::vector<std::unique_ptr<TField>> FDefaultFields;
    std::vector<Row> FRows;
    std::vector<bool> FDeleted;
    std::vector<std::int64_t> FOrder;
    TDataSetState FState = dsInactive;
    int FCurrent = -1;
    int FActivePos = -1;
    bool FBof = true;
    bool FEof = true;
    bool FReadOnly = false;
    bool FModified = false;
    // The row as it was before Edit, and the record that was current before Insert, for Cancel.
    Row FOldRow;
    TBookmark FBeforeInsert;
    int FDisableCount = 0;
    TDataSetState FDisableState = dsInactive;
    TDataEvent FEnableEvent = deDataSetChange;
    std::vector<TDataSource*> FDataSources;
};

// ---- Data sources and links ----------------------------------------------------------------------

// Joins a data set to data-aware controls: it passes the data set's events on to its data links.
class TDataSource : public TComponent {
public:
    explicit TDataSource(TComponent* owner);
    ~TDataSource() override;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* value);
    // A disabled source shows its links an inactive data set.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool AutoEdit() const { return FAutoEdit; }
    void SetAutoEdit(bool value) { FAutoEdit = value; }
    // dsInactive without an enabled data set.
    TDataSetState State() const;
    // Puts the data set into edit mode when AutoEdit allows it and it is browsing.
    void Edit();

private:
    friend class TDataSet;
    friend class TDataLink;
    void DataEvent(TDataEvent event, std::intptr_t info);
    void AddDataLink(TDataLink* link);
    void RemoveDataLink(TDataLink* link);
    void NotifyActiveChanged();

    TDataSet* FDataSet = nullptr;
    bool FEnabled = true;
    bool FAutoEdit = true;
    std::vector<TDataLink*> FDataLinks;
};

// A control's connection to a data source. The link sees a window of BufferCount records that
// holds the current one and follows it, scrolling as little as possible (centring it after a jump
// to a bookmark or a Locate); ActiveRecord is the record of the window the fields read, normally
// the current one.
class TDataLink : public TPersistent {
public:
    TDataLink();
    ~TDataLink() override;

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* value);
    TDataSet* DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }
    // Linked to an open data set through an enabled source.
    bool Active() const { return FActive; }
    bool DataSourceFixed() const { return FDataSourceFixed; }
    void SetDataSourceFixed(bool value) { FDataSourceFixed = value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    bool VisualControl() const { return FVisualControl; }
    void SetVisualControl(bool value) { FVisualControl = value; }
    // The data set is being edited and the link may change it.
    bool Editing() const { return FEditing; }
    // Asks the data source to edit (unless read-only); answers whether the link is editing now.
    bool Edit();
    // The records of the window: ActiveRecord is 0-based within it.
    int ActiveRecord() const;
    void SetActiveRecord(int value);
    int BufferCount() const { return FBufferCount; }
    void SetBufferCount(int value);
    int RecordCount() const;
    bool Bof() const;
    bool Eof() const;
    int MoveBy(int distance);
    // Asks the control to write what it holds into the fields (UpdateData).
    void UpdateRecord();

protected:
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    // The window moved by that many records (negative: toward the first).
    virtual void DataSetScrolled(int distance) { DataSetChanged(); }
    virtual void EditingChanged() {}
    // A field asks for the focus; a control that shows it takes it and clears the reference.
    virtual void FocusControl(TField** field) {}
    virtual void LayoutChanged() { DataSetChanged(); }
    // One field changed (null: the whole record).
    virtual void RecordChanged(TField* field) {}
    virtual void UpdateData() {}

private:
    friend class TDataSource;
    friend class TDataSet;
    void DataEvent(TDataEvent event, std::intptr_t info);
    void UpdateState();
    // Keeps the window round the current record; answers how far it moved.
    int FitWindow(bool centre);

    TDataSource* FDataSource = nullptr;
    bool FActive = false;
    bool FEditing = false;
    bool FDataSourceFixed = false;
    bool FReadOnly = false;
    bool FVisualControl = false;
    bool FUpdating = false;
    int FBufferCount = 1;
    // Position of the window's first record, and how far the window moved last.
    int FFirst = 0;
    int FScrolled = 0;
};

// The data set's field of that name, raising EDatabaseError "Field '<name>' not found" (named
// after the control) when there is none.
TField* GetFieldProperty(TDataSet* dataSet, TComponent* control, const String& fieldName);
// Whether the control should show the field right to left: never on this system.
bool DBUseRightToLeftAlignment(TControl* control, TField* field);

// Where a data-aware control's drop-down list stands against the control: their left edges, their
// right edges or their middles in line.
enum TDropDownAlign { daLeft, daRight, daCenter };

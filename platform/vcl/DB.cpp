/*
 * Keeps a data set in memory and feeds it to data-aware controls. Rows live in FRows and are never
 * erased: a dropped row is flagged in FDeleted, and FOrder maps each cursor position to a row
 * index. Fields read a cell through ValueAt, using the column index that BindFields gives them,
 * and every write goes through SetFieldValue and the field's Converted. The data set sends each
 * change to its TDataSource objects, and they pass it on to their TDataLink objects, each of which
 * keeps a window of FBufferCount positions over the cursor. SetActive(true) must come before any
 * move or edit, and changes are made between Edit, Insert or Append and a closing Post or Cancel.
 */
#include "vcl/DB.h"

#include <algorithm>
#include <cmath>

namespace {

// These texts go through DatabaseError, which puts the component's name in front of them when it
// has one.
const char* const kClosed = "Cannot perform this operation on a closed dataset";
const char* const kOpen = "Cannot perform this operation on an open dataset";
const char* const kNotEditing = "Dataset not in edit or insert mode";
const char* const kReadOnly = "Cannot modify a read-only dataset";

String FieldNotFound(const String& name) { return "Field '" + name + "' not found"; }

// Linear search, used to check that a listener is still registered while a copy of the listener
// list is walked.
template <class T>
bool Contains(const std::vector<T*>& list, T* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// "d.m.yyyy h:mm:ss" pieces as the Russian regional settings write them.
String TwoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// Day and month are padded to two digits but the year is not, so day 5 of month 3 starts "05" and
// then "03".
String DateText(TDateTime value) {
    WORD year, month, day;
    DecodeDate(value, year, month, day);
    const char sep = FormatSettings.DateSeparator;
    return TwoDigits(day) + sep + TwoDigits(month) + sep + std::to_string(year);
}

// Only the part of the day is used, rounded to whole seconds. The modulo turns a fraction that
// rounds up to a full day into 0:00:00. For example 0.75 gives 64800 s, shown as "18:00:00"; hours
// are never padded.
String TimeText(TDateTime value) {
    const double fraction = value - std::floor(value);
    const int seconds = static_cast<int>(std::lround(fraction * 86400.0)) % 86400;
    const char sep = FormatSettings.TimeSeparator;
    return std::to_string(seconds / 3600) + sep + TwoDigits(seconds / 60 % 60) + sep + TwoDigits(seconds % 60);
}

}  // namespace

// Always throws. The "Name: " prefix is added only for a non-null component with a non-empty name.
void DatabaseError(const String& message, TComponent* component) {
    if (component && !component->Name().empty()) throw EDatabaseError(component->Name() + ": " + message);
    throw EDatabaseError(message);
}

// A null data set gives the same not-found error as a missing field.
TField* GetFieldProperty(TDataSet* dataSet, TComponent* control, const String& fieldName) {
    TField* field = dataSet ? dataSet->FindField(fieldName) : nullptr;
    if (!field) DatabaseError(FieldNotFound(fieldName), control);
    return field;
}

bool DBUseRightToLeftAlignment(TControl*, TField*) { return false; }

// ---------------------------------------------------------------------------------------------
// TField

TField::TField(TComponent* owner, TFieldType dataType) : TComponent(owner), FDataType(dataType) {}

// When the field still belongs to a data set it leaves its list, so the set never keeps a pointer
// to a destroyed field.
TField::~TField() {
    Destroying();
    if (FDataSet) FDataSet->RemoveField(this);
}

void TField::SetDataSet(TDataSet* value) {
    if (value == FDataSet) return;
    // A field can't be moved into or out of an open data set. AddField and RemoveField set
    // FDataSet, so this method never assigns it.
    if ((FDataSet && FDataSet->Active()) || (value && value->Active())) DatabaseError(kOpen, this);
    if (FDataSet) FDataSet->RemoveField(this);
    if (value) value->AddField(this);
}

void TField::SetFieldName(const String& value) {
    if (FDataSet && FDataSet->Active()) DatabaseError(kOpen, this);
    FFieldName = value;
}

void TField::SetLookupDataSet(TDataSet* value) {
    if (value == FLookupDataSet) return;
    // Free notification makes Notification clear FLookupDataSet when the lookup set is destroyed.
    if (FLookupDataSet) RemoveFreeNotification(FLookupDataSet);
    FLookupDataSet = value;
    if (value) FreeNotification(value);
}

void TField::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == FLookupDataSet) FLookupDataSet = nullptr;
}

// Reads the row at FActivePos rather than FCurrent, so a link that calls SetActiveRecord can read
// rows of its window without moving the cursor.
Variant TField::Value() const { return FDataSet ? FDataSet->ValueAt(this, FDataSet->FActivePos) : Null; }

void TField::SetValue(const Variant& value) {
    // Throws when the field has no data set; a field without a data set reads as Null.
    if (!FDataSet) DatabaseError("Field '" + FFieldName + "' has no dataset", this);
    FDataSet->SetFieldValue(this, value);
}

void TField::SetAsString(const String& value) { SetValue(value); }

// A Null value reads as 0. The same holds for AsFloat, and AsBoolean reads Null as false.
int TField::AsInteger() const {
    const Variant v = Value();
    return v.IsNull() ? 0 : static_cast<int>(v.AsInt64());
}

double TField::AsFloat() const {
    const Variant v = Value();
    return v.IsNull() ? 0 : v.AsDouble();
}

// TDateTime is held as a double count of days, so the float value is used as it is.
TDateTime TField::AsDateTime() const { return AsFloat(); }

bool TField::AsBoolean() const {
    const Variant v = Value();
    return !v.IsNull() && v.AsBoolean();
}

String TField::GetText(bool) const { return Value().AsString(); }

bool TField::CanModify() const {
    // Only data and internal-calc fields can be written, and only when both the field and its data
    // set allow it.
    return !FReadOnly && (FFieldKind == fkData || FFieldKind == fkInternalCalc) && FDataSet && FDataSet->CanModify();
}

void TField::FocusControl() {
    if (!FDataSet || !FDataSet->Active()) return;
    TField* field = this;
    // Links get the address of a local pointer to this field through the integer info argument.
    // TDataLink::DataEvent casts it back to TField**.
    FDataSet->DataEvent(deFocusControl, reinterpret_cast<std::intptr_t>(&field));
}

void TField::RangeError(const String& text, const char* what) const {
    throw EConvertError("'" + text + "' is not a valid " + what + " value for field '" + DisplayLabel() + "'");
}

TStringField::TStringField(TComponent* owner) : TStringField(owner, ftString) {}

// New string fields start with a size of 20.
TStringField::TStringField(TComponent* owner, TFieldType dataType) : TField(owner, dataType) { SetSize(20); }

// Longer texts are cut to Size characters.
Variant TStringField::Converted(const Variant& value) const {
    if (value.IsNull()) return value;
    const String text = value.AsString();
    // Size counts UTF-8 characters, not bytes: with Size 3, "abcdef" is stored as "abc". A size of
    // 0 or less means no limit.
    if (Size() > 0 && UTF8Length(text) > Size()) return UTF8Copy(text, 1, Size());
    return text;
}

TNumericField::TNumericField(TComponent* owner, TFieldType dataType) : TField(owner, dataType) {
    SetAlignment(taRightJustify);
}

TIntegerField::TIntegerField(TComponent* owner, TFieldType dataType, std::int64_t minValue, std::int64_t maxValue)
    : TNumericField(owner, dataType), FMinValue(minValue), FMaxValue(maxValue) {}

Variant TIntegerField::Converted(const Variant& value) const {
    if (value.IsNull()) return value;
    std::int64_t number;
    // Strings are trimmed and parsed, and text that doesn't parse raises EConvertError. Other
    // types convert through AsInt64. For example, with bounds 0 and 255 the text " 300 " parses to
    // 300 and then fails the range check with EDatabaseError.
    if (value.VarType() == varString) {
        if (!TryStrToInt64(Trim(value.AsString()), number)) RangeError(value.AsString(), "integer");
    } else {
        number = value.AsInt64();
    }
    if (number < FMinValue || number > FMaxValue)
        throw EDatabaseError(IntToStr(number) + " is not a valid value for field '" + DisplayLabel() +
                             "'. The allowed range is " + IntToStr(FMinValue) + " to " + IntToStr(FMaxValue));
    return number;
}

TFloatField::TFloatField(TComponent* owner, TFieldType dataType) : TNumericField(owner, dataType) {}

Variant TFloatField::Converted(const Variant& value) const {
    if (value.IsNull()) return value;
    // Values that are not strings are taken as doubles without parsing.
    if (value.VarType() != varString) return value.AsDouble();
    double number;
    if (!TryStrToFloat(value.AsString(), number)) RangeError(value.AsString(), "floating point");
    return number;
}

// Uses 15 significant digits whatever FPrecision is.
String TFloatField::GetAsString() const { return FloatToStrF(AsFloat(), ffGeneral, 15, 0); }

String TFloatField::GetText(bool displayText) const {
    if (IsNull()) return String();
    if (!FCurrency) return FloatToStrF(AsFloat(), ffGeneral, FPrecision, 0);
    // Currency fields show the currency format in display text and a plain fixed format otherwise,
    // with CurrencyDecimals places in both.
    return FloatToStrF(AsFloat(), displayText ? ffCurrency : ffFixed, FPrecision, FormatSettings.CurrencyDecimals);
}

TCurrencyField::TCurrencyField(TComponent* owner) : TFloatField(owner, ftCurrency) { SetCurrency(true); }

String TBooleanField::GetText(bool) const {
    if (IsNull()) return String();
    return AsBoolean() ? "True" : "False";
}

Variant TBooleanField::Converted(const Variant& value) const {
    // Values that are not strings are cast to a boolean. Text must be "True" or "False", ignoring
    // case and outer spaces; anything else raises EConvertError.
    if (value.IsNull() || value.VarType() != varString) return value.IsNull() ? value : Variant(value.AsBoolean());
    const String text = Trim(value.AsString());
    if (AnsiSameText(text, "True")) return true;
    if (AnsiSameText(text, "False")) return false;
    RangeError(value.AsString(), "boolean");
}

TDateTimeField::TDateTimeField(TComponent* owner, TFieldType dataType) : TField(owner, dataType) {}

String TDateTimeField::GetText(bool) const {
    if (IsNull()) return String();
    const TDateTime value = AsDateTime();
    // ftDate shows only the date and ftTime only the time. A date-time shows its time only when it
    // has a fraction of a day, so a whole number shows as a bare date.
    if (DataType() == ftDate) return DateText(value);
    if (DataType() == ftTime) return TimeText(value);
    const bool hasTime = value != std::floor(value);
    return DateText(value) + (hasTime ? " " + TimeText(value) : String());
}

Variant TDateTimeField::Converted(const Variant& value) const {
    if (value.IsNull()) return value;
    // Strings are always rejected here; only numeric values are taken, as days.
    if (value.VarType() == varString) RangeError(value.AsString(), "date and time");
    return Variant::FromDateTime(value.AsDouble());
}

// Null and non-null differ only in letter case.
String TGraphicField::GetText(bool) const { return IsNull() ? "(graphic)" : "(GRAPHIC)"; }

// ---------------------------------------------------------------------------------------------
// TFieldDefs

int TFieldDefs::IndexOf(const String& name) const {
    // Names match ignoring case; -1 means no definition has that name.
    for (int i = 0; i < Count(); ++i)
        if (AnsiSameText(FItems[static_cast<std::size_t>(i)].Name, name)) return i;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// TDataSet: structure

namespace {

// Fields made here have no owner; BindFields keeps them alive in FDefaultFields. ftUnknown gives
// nullptr, which BindFields turns into an error.
std::unique_ptr<TField> MakeDefaultField(TFieldType type) {
    switch (type) {
    case ftString: return std::make_unique<TStringField>(nullptr);
    case ftWideString: return std::make_unique<TWideStringField>(nullptr);
    case ftSmallint: return std::make_unique<TSmallintField>(nullptr);
    case ftInteger: return std::make_unique<TIntegerField>(nullptr);
    case ftWord: return std::make_unique<TWordField>(nullptr);
    case ftBoolean: return std::make_unique<TBooleanField>(nullptr);
    case ftFloat: return std::make_unique<TFloatField>(nullptr);
    case ftCurrency: return std::make_unique<TCurrencyField>(nullptr);
    case ftBCD: return std::make_unique<TBCDField>(nullptr);
    case ftDate: return std::make_unique<TDateField>(nullptr);
    case ftTime: return std::make_unique<TTimeField>(nullptr);
    case ftDateTime: return std::make_unique<TDateTimeField>(nullptr);
    case ftGraphic: return std::make_unique<TGraphicField>(nullptr);
    case ftUnknown: break;
    }
    return nullptr;
}

}  // namespace

TDataSet::TDataSet(TComponent* owner) : TComponent(owner) {}

TDataSet::~TDataSet() {
    Destroying();
    // A copy is walked, so a source that detaches during its notification does not disturb the
    // loop.
    for (TDataSource* source : std::vector<TDataSource*>(FDataSources)) {
        source->FDataSet = nullptr;
        source->NotifyActiveChanged();
    }
    FDataSources.clear();
    // Fields are only detached here. Once FDataSet is cleared, destroying the default fields later
    // does not call RemoveField on this set.
    for (TField* field : FFields) {
        field->FDataSet = nullptr;
        field->FFieldNo = -1;
    }
    FFields.clear();
}

// Matches ignoring case and returns the first field with that name.
TField* TDataSet::FindField(const String& name) const {
    for (TField* field : FFields)
        if (AnsiSameText(field->FieldName(), name)) return field;
    return nullptr;
}

TField* TDataSet::FieldByName(const String& name) const {
    TField* field = FindField(name);
    if (!field) DatabaseError(FieldNotFound(name), const_cast<TDataSet*>(this));
    return field;
}

// Names are split on ';', trimmed, and empty ones skipped, so "Name; ;Id" gives Name then Id. Any
// unknown name throws. Looping while start <= size also picks up the last name, after which start
// becomes size + 1.
void TDataSet::GetFieldList(std::vector<TField*>& list, const String& fieldNames) const {
    std::size_t start = 0;
    while (start <= fieldNames.size()) {
        std::size_t end = fieldNames.find(';', start);
        if (end == String::npos) end = fieldNames.size();
        const String name = Trim(fieldNames.substr(start, end - start));
        if (!name.empty()) list.push_back(FieldByName(name));
        start = end + 1;
    }
}

void TDataSet::AddField(TField* field) {
    FFields.push_back(field);
    field->FDataSet = this;
}

// Removes every copy of the pointer and marks the field unbound with FFieldNo -1.
void TDataSet::RemoveField(TField* field) {
    std::erase(FFields, field);
    field->FDataSet = nullptr;
    field->FFieldNo = -1;
}

// Fields of its own from the definitions when the data set has none; definitions from its data
// fields when it has no definitions; then each data field finds its column.
void TDataSet::BindFields() {
    if (FFields.empty()) {
        for (int i = 0; i < FFieldDefs.Count(); ++i) {
            const TFieldDef& def = FFieldDefs.Items(i);
            std::unique_ptr<TField> field = MakeDefaultField(def.DataType);
            // Only ftUnknown or a type MakeDefaultField lacks gets here, and the error stops
            // binding partway.
            if (!field) DatabaseError("Field '" + def.Name + "' is of an unknown type", this);
            field->SetFieldName(def.Name);
            if (def.Size > 0) field->SetSize(def.Size);
            AddField(field.get());
            FDefaultFields.push_back(std::move(field));
        }
    } else if (FFieldDefs.Count() == 0) {
        // Only data fields produce definitions, in field order.
        for (TField* field : FFields)
            if (field->FieldKind() == fkData) FFieldDefs.Add(field->FieldName(), field->DataType(), field->Size());
    }
    for (TField* field : FFields) {
        // Each data field must find a definition by name, or opening fails. Fields of other kinds
        // get no column.
        field->FFieldNo = field->FieldKind() == fkData ? FFieldDefs.IndexOf(field->FieldName()) : -1;
        if (field->FieldKind() == fkData && field->FFieldNo < 0) DatabaseError(FieldNotFound(field->FieldName()), this);
    }
    // Live rows are padded with Null, or cut, to the number of definitions; deleted rows stay
    // empty.
    for (std::size_t i = 0; i < FRows.size(); ++i)
        if (!FDeleted[i]) FRows[i].resize(static_cast<std::size_t>(FFieldDefs.Count()), Null);
}

// ---------------------------------------------------------------------------------------------
// Opening and states

void TDataSet::SetActive(bool value) {
    if (value == Active()) return;
    if (value) {
        // Fields are bound before the cursor opens, so FFieldNo is set before links first read
        // values.
        BindFields();
        OpenCursor();
        SetState(dsBrowse);
        if (AfterOpen) AfterOpen(this);
        // AfterScroll fires on open only when there is a record.
        if (!IsEmpty() && AfterScroll) AfterScroll(this);
        return;
    }
    // Closing during an edit drops the changes rather than posting them. The state turns inactive
    // before the cursor closes, so links go inactive first.
    if (FState == dsEdit || FState == dsInsert) Cancel();
    SetState(dsInactive);
    CloseCursor();
    FCurrent = FActivePos = -1;
    FBof = FEof = true;
}

void TDataSet::OpenCursor() {
    // The cursor lists live rows in storage order. Bof starts true, and Eof starts true only when
    // there are no rows.
    FOrder.clear();
    for (std::size_t i = 0; i < FRows.size(); ++i)
        if (!FDeleted[i]) FOrder.push_back(static_cast<std::int64_t>(i));
    FCurrent = FActivePos = FOrder.empty() ? -1 : 0;
    FBof = true;
    FEof = FOrder.empty();
}

void TDataSet::SetState(TDataSetState value) {
    if (value == FState) return;
    FState = value;
    // Leaving the edit states clears FModified, and every state change is sent out as
    // deUpdateState.
    if (value == dsBrowse || value == dsInactive) FModified = false;
    DataEvent(deUpdateState, 0);
}

void TDataSet::CheckActive() const {
    if (!Active()) DatabaseError(kClosed, const_cast<TDataSet*>(this));
}

// ---------------------------------------------------------------------------------------------
// Cursor

void TDataSet::MoveTo(int position, TDataEvent event, bool centre) {
    // Windows are refitted before the event, so links handling it already see their new FFirst.
    // FScrolled keeps each window's shift for deDataSetScroll.
    FCurrent = FActivePos = position;
    FitLinkWindows(centre);
    DataEvent(event, 0);
}

void TDataSet::FitLinkWindows(bool centre) {
    for (TDataSource* source : FDataSources)
        for (TDataLink* link : source->FDataLinks) link->FScrolled = link->FitWindow(centre);
}

void TDataSet::First() {
    // CheckBrowseMode posts or cancels a pending edit before the move, here and in the other
    // moves.
    CheckBrowseMode();
    // The data links hear of the move with Bof and Eof already telling where the cursor is.
    FBof = true;
    FEof = FOrder.empty();
    MoveTo(FOrder.empty() ? -1 : 0, deDataSetChange, false);
    if (AfterScroll) AfterScroll(this);
}

void TDataSet::Last() {
    CheckBrowseMode();
    FEof = true;
    FBof = FOrder.empty();
    // An empty cursor moves to -1.
    MoveTo(static_cast<int>(FOrder.size()) - 1, deDataSetChange, false);
    if (AfterScroll) AfterScroll(this);
}

int TDataSet::MoveBy(int distance) {
    CheckBrowseMode();
    // Forward moves stop at Eof and backward moves at Bof, and a distance of 0 returns 0. Eof or
    // Bof is set only when the move would pass the end. With 5 records at position 3, MoveBy(4)
    // targets 7, stops at 4, sets Eof and returns 1. At position 1, MoveBy(-3) stops at 0, sets
    // Bof and returns -1.
    if (!((distance > 0 && !FEof) || (distance < 0 && !FBof))) return 0;
    FBof = FEof = false;
    const long long last = static_cast<long long>(FOrder.size()) - 1;
    long long target = static_cast<long long>(FCurrent) + distance;
    if (distance > 0 && target > last) {
        target = last;
        FEof = true;
    } else if (distance < 0 && target < 0) {
        target = std::min(0LL, last);
        FBof = true;
    }
    const int moved = static_cast<int>(target - FCurrent);
    MoveTo(static_cast<int>(target), deDataSetScroll, false);
    if (AfterScroll) AfterScroll(this);
    return moved;
}

void TDataSet::SetRecNo(int value) {
    CheckBrowseMode();
    if (FOrder.empty() || value == RecNo()) return;
    FBof = FEof = false;
    // Record numbers start at 1 and are clamped, so 25 in a 10-record set goes to position 9.
    // Windows are centred on the new record.
    MoveTo(std::clamp(value, 1, static_cast<int>(FOrder.size())) - 1, deDataSetChange, true);
    if (AfterScroll) AfterScroll(this);
}

TBookmark TDataSet::Bookmark() const {
    if (!Active() || FCurrent < 0) return TBookmark{};
    // A bookmark holds the storage row index, not the cursor position, so it still names the same
    // row after an insert shifts positions.
    return TBookmark{FOrder[static_cast<std::size_t>(FCurrent)]};
}

int TDataSet::PositionOf(const TBookmark& bookmark) const {
    if (!Active() || bookmark.Record < 0) return -1;
    // Linear search over the cursor; -1 when the set is closed, the bookmark is negative or the
    // row is no longer listed.
    const auto it = std::find(FOrder.begin(), FOrder.end(), bookmark.Record);
    return it == FOrder.end() ? -1 : static_cast<int>(it - FOrder.begin());
}

void TDataSet::SetBookmark(const TBookmark& value) {
    CheckBrowseMode();
    const int position = PositionOf(value);
    if (position < 0) DatabaseError("Record not found", this);
    FBof = FEof = false;
    MoveTo(position, deDataSetChange, true);
    if (AfterScroll) AfterScroll(this);
}

void TDataSet::ResyncTo(const TBookmark& bookmark) {
    const int position = PositionOf(bookmark);
    // Used without CheckBrowseMode or AfterScroll. A lost row falls back to the current position,
    // capped at the last one.
    MoveTo(position >= 0 ? position : std::min(FCurrent, static_cast<int>(FOrder.size()) - 1), deDataSetChange, true);
}

TField* TDataSet::SingleKeyField(const String& keyFields) const {
    std::vector<TField*> fields;
    GetFieldList(fields, keyFields);
    // A search allows exactly one key field.
    if (fields.size() != 1) DatabaseError("A search takes one key field, not '" + keyFields + "'", const_cast<TDataSet*>(this));
    return fields.front();
}

int TDataSet::FindRecord(const TField* field, const Variant& key, TLocateOptions options) const {
    const int count = static_cast<int>(FOrder.size());
    // Text matching is used only for string keys with a case or partial option. Otherwise values
    // must be equal, and a Null key finds only a Null value.
    const bool textual = key.VarType() == varString && (options & (loCaseInsensitive | loPartialKey));
    if (!textual) {
        for (int position = 0; position < count; ++position) {
            const Variant value = ValueAt(field, position);
            if (key.IsNull() ? value.IsNull() : !value.IsNull() && value == key) return position;
        }
        return -1;
    }
    const bool ignoreCase = (options & loCaseInsensitive) != 0;
    const String wanted = ignoreCase ? AnsiUpperCase(key.AsString()) : key.AsString();
    for (int position = 0; position < count; ++position) {
        const Variant value = ValueAt(field, position);
        if (value.IsNull()) continue;
        const String text = ignoreCase ? AnsiUpperCase(value.AsString()) : value.AsString();
        // A partial key matches a prefix: "AB" finds "ABC", and with loCaseInsensitive "ab" finds
        // "Abc". Null values are skipped. The first match in cursor order wins.
        if ((options & loPartialKey) ? text.compare(0, wanted.size(), wanted) == 0 : text == wanted) return position;
    }
    return -1;
}

bool TDataSet::Locate(const String& keyFields, const Variant& keyValues, TLocateOptions options) {
    CheckBrowseMode();
    const int position = FindRecord(SingleKeyField(keyFields), keyValues, options);
    if (position < 0) return false;
    FBof = FEof = false;
    MoveTo(position, deDataSetChange, true);
    if (AfterScroll) AfterScroll(this);
    return true;
}

// Never moves the cursor, and returns Null when the set is closed or no record matches.
// resultFields must name a single field.
Variant TDataSet::Lookup(const String& keyFields, const Variant& keyValues, const String& resultFields) const {
    if (!Active()) return Null;
    const int position = FindRecord(SingleKeyField(keyFields), keyValues, 0);
    return position < 0 ? Null : ValueAt(FieldByName(resultFields), position);
}

Variant TDataSet::ValueAt(const TField* field, int position) const {
    if (!Active() || position < 0 || position >= static_cast<int>(FOrder.size())) return Null;
    if (field->FFieldKind == fkData) {
        const Row& row = FRows[static_cast<std::size_t>(FOrder[static_cast<std::size_t>(position)])];
        return field->FFieldNo >= 0 && field->FFieldNo < static_cast<int>(row.size())
                   ? row[static_cast<std::size_t>(field->FFieldNo)]
                   : Null;
    }
    // Lookup fields take the key field's value at the same position and look it up in the other
    // data set. Fields of any other kind read as Null.
    if (field->FFieldKind != fkLookup || !field->FLookupDataSet) return Null;
    const Variant key = ValueAt(SingleKeyField(field->FKeyFields), position);
    return field->FLookupDataSet->Lookup(field->FLookupKeyFields, key, field->FLookupResultField);
}

// ---------------------------------------------------------------------------------------------
// Editing

TDataSet::Row* TDataSet::CurrentRow() {
    if (FCurrent < 0 || FCurrent >= static_cast<int>(FOrder.size())) return nullptr;
    return &FRows[static_cast<std::size_t>(FOrder[static_cast<std::size_t>(FCurrent)])];
}

// Values are converted before they are stored, so a conversion error leaves the row and FModified
// unchanged.
void TDataSet::SetFieldValue(TField* field, const Variant& value) {
    CheckActive();
    if (FState != dsEdit && FState != dsInsert) DatabaseError(kNotEditing, this);
    if (field->FFieldKind != fkData || field->FFieldNo < 0 || field->ReadOnly())
        DatabaseError("Field '" + field->DisplayLabel() + "' cannot be modified", this);
    Row* row = CurrentRow();
    if (!row) DatabaseError(kNotEditing, this);
    (*row)[static_cast<std::size_t>(field->FFieldNo)] = field->Converted(value);
    FModified = true;
    DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(field));
}

void TDataSet::Edit() {
    CheckActive();
    if (FState == dsEdit || FState == dsInsert) return;
    // On an empty set, Edit starts an insert instead.
    if (FOrder.empty()) {
        Insert();
        return;
    }
    CheckBrowseMode();
    if (!CanModify()) DatabaseError(kReadOnly, this);
    // The row is copied so that Cancel can restore it.
    FOldRow = *CurrentRow();
    SetState(dsEdit);
    DataEvent(deRecordChange, 0);
}

void TDataSet::Insert() { BeginInsertAppend(false); }

void TDataSet::Append() { BeginInsertAppend(true); }

void TDataSet::BeginInsertAppend(bool append) {
    CheckBrowseMode();
    if (!CanModify()) DatabaseError(kReadOnly, this);
    // FBeforeInsert lets Cancel go back to the record that was current. The new row goes at the
    // end of storage but into the cursor at the current position, or last when appending or with
    // no record. With order [0,1,2] at position 1, Insert gives [0,3,1,2] at position 1.
    FBeforeInsert = Bookmark();
    FRows.emplace_back(static_cast<std::size_t>(FFieldDefs.Count()), Null);
    FDeleted.push_back(false);
    const int position = append || FCurrent < 0 ? static_cast<int>(FOrder.size()) : FCurrent;
    FOrder.insert(FOrder.begin() + position, static_cast<std::int64_t>(FRows.size() - 1));
    FCurrent = FActivePos = position;
    FBof = FEof = false;
    // The state becomes dsInsert before the move event, so links already see the insert.
    SetState(dsInsert);
    MoveTo(position, deDataSetChange, false);
    if (AfterScroll) AfterScroll(this);
}

void TDataSet::Post() {
    CheckActive();
    if (FState != dsEdit && FState != dsInsert) DatabaseError(kNotEditing, this);
    // Links write pending control values into the row first. The row already holds every value
    // set, so posting only drops the snapshot and returns to browse.
    DataEvent(deUpdateRecord, 0);
    DataEvent(deCheckBrowseMode, 0);
    FOldRow.clear();
    SetState(dsBrowse);
    MoveTo(FCurrent, deDataSetChange, false);
}

void TDataSet::Cancel() {
    if (FState != dsEdit && FState != dsInsert) return;
    DataEvent(deCheckBrowseMode, 0);
    int position = FCurrent;
    if (FState == dsEdit) {
        // Editing restores the snapshot.
        if (Row* row = CurrentRow()) *row = std::move(FOldRow);
    } else if (position >= 0) {
        // An insert is removed from the cursor, and its storage slot is flagged and emptied but
        // kept, so other bookmarks stay valid. From [0,3,1,2] at position 1 this gives [0,1,2],
        // back on row 1 at position 1.
        const std::int64_t record = FOrder[static_cast<std::size_t>(position)];
        FOrder.erase(FOrder.begin() + position);
        FDeleted[static_cast<std::size_t>(record)] = true;
        FRows[static_cast<std::size_t>(record)].clear();
        const int before = PositionOf(FBeforeInsert);
        position = before >= 0 ? before : std::min(position, static_cast<int>(FOrder.size()) - 1);
    }
    FOldRow.clear();
    SetState(dsBrowse);
    MoveTo(position, deDataSetChange, false);
}

void TDataSet::CheckBrowseMode() {
    CheckActive();
    DataEvent(deCheckBrowseMode, 0);
    // Links first flush their pending values, so FModified shows whether anything changed; Post
    // then sends deUpdateRecord once more.
    if (FState != dsEdit && FState != dsInsert) return;
    DataEvent(deUpdateRecord, 0);
    if (FModified) Post();
    else Cancel();
}

void TDataSet::AppendRecord(std::initializer_list<Variant> values) {
    Append();
    int i = 0;
    // Values go to fields in field order, starting with field 0.
    for (const Variant& value : values) Fields(i++)->SetValue(value);
    Post();
}

// ---------------------------------------------------------------------------------------------
// Data links

void TDataSet::DataEvent(TDataEvent event, std::intptr_t info) {
    // Each source is checked against the live list before it gets the event, since handlers may
    // detach sources. While controls are disabled, events are not sent; closing the set or a
    // layout change raises the event EnableControls will send to deLayoutChange.
    if (FDisableCount == 0) {
        for (TDataSource* source : std::vector<TDataSource*>(FDataSources))
            if (Contains(FDataSources, source)) source->DataEvent(event, info);
    } else if ((event == deUpdateState && FState == dsInactive) || event == deLayoutChange) {
        FEnableEvent = deLayoutChange;
    }
}

void TDataSet::DisableControls() {
    // Calls nest; only the first one records the state and the default event to send.
    if (FDisableCount == 0) {
        FDisableState = FState;
        FEnableEvent = deDataSetChange;
    }
    ++FDisableCount;
}

void TDataSet::EnableControls() {
    // An extra call at zero does nothing, and only the call that ends the nesting sends events: a
    // state change first, then the pending event unless the set was or is closed.
    if (FDisableCount == 0 || --FDisableCount > 0) return;
    if (FDisableState != FState) DataEvent(deUpdateState, 0);
    if (FDisableState != dsInactive && FState != dsInactive) DataEvent(FEnableEvent, 0);
}

bool TDataSet::IsLinkedTo(TDataSource* dataSource) const { return dataSource && dataSource->DataSet() == this; }

void TDataSet::AddDataSource(TDataSource* source) {
    if (!Contains(FDataSources, source)) FDataSources.push_back(source);
}

void TDataSet::RemoveDataSource(TDataSource* source) { std::erase(FDataSources, source); }

// ---------------------------------------------------------------------------------------------
// TDataSource

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource() {
    Destroying();
    if (FDataSet) FDataSet->RemoveDataSource(this);
    FDataSet = nullptr;
    for (TDataLink* link : std::vector<TDataLink*>(FDataLinks)) {
        link->FDataSource = nullptr;
        link->UpdateState();
    }
}

void TDataSource::SetDataSet(TDataSet* value) {
    if (value == FDataSet) return;
    // The old set is dropped before the new one is taken, so links see inactive, then the new
    // state.
    if (FDataSet) {
        FDataSet->RemoveDataSource(this);
        FDataSet = nullptr;
        NotifyActiveChanged();
    }
    FDataSet = value;
    if (value) {
        value->AddDataSource(this);
        NotifyActiveChanged();
    }
}

void TDataSource::SetEnabled(bool value) {
    if (value == FEnabled) return;
    FEnabled = value;
    NotifyActiveChanged();
}

// A disabled source reports dsInactive whatever its data set's state.
TDataSetState TDataSource::State() const { return FDataSet && FEnabled ? FDataSet->State() : dsInactive; }

void TDataSource::Edit() {
    // Starts an edit only with AutoEdit set and only from browse.
    if (FAutoEdit && State() == dsBrowse) FDataSet->Edit();
}

void TDataSource::DataEvent(TDataEvent event, std::intptr_t info) {
    // State changes reach links even when the source is inactive, so links learn that they have
    // gone inactive; other events are not passed on.
    if (event == deUpdateState) {
        NotifyActiveChanged();
        return;
    }
    if (State() == dsInactive) return;
    for (TDataLink* link : std::vector<TDataLink*>(FDataLinks))
        if (Contains(FDataLinks, link)) link->DataEvent(event, info);
}

void TDataSource::NotifyActiveChanged() {
    for (TDataLink* link : std::vector<TDataLink*>(FDataLinks))
        if (Contains(FDataLinks, link)) link->UpdateState();
}

void TDataSource::AddDataLink(TDataLink* link) { FDataLinks.push_back(link); }

void TDataSource::RemoveDataLink(TDataLink* link) { std::erase(FDataLinks, link); }

// ---------------------------------------------------------------------------------------------
// TDataLink

TDataLink::TDataLink() = default;

TDataLink::~TDataLink() {
    if (FDataSource) FDataSource->RemoveDataLink(this);
}

void TDataLink::SetDataSource(TDataSource* value) {
    if (value == FDataSource) return;
    if (FDataSourceFixed) DatabaseError("DataSource cannot be changed", FDataSource);
    if (FDataSource) {
        // The link lets go of the old data set before it takes the new one, even when both are
        // open: its owner must not keep the old one's fields.
        FDataSource->RemoveDataLink(this);
        FDataSource = nullptr;
        UpdateState();
    }
    FDataSource = value;
    if (value) value->AddDataLink(this);
    UpdateState();
}

void TDataLink::SetReadOnly(bool value) {
    if (value == FReadOnly) return;
    FReadOnly = value;
    UpdateState();
}

void TDataLink::UpdateState() {
    // When the link turns active or inactive, its window goes back to the top and is refitted
    // before ActiveChanged. Editing also needs the link to be writable.
    const TDataSetState state = FDataSource ? FDataSource->State() : dsInactive;
    const bool active = state != dsInactive;
    if (active != FActive) {
        FActive = active;
        FFirst = 0;
        FitWindow(false);
        ActiveChanged();
    }
    const bool editing = active && (state == dsEdit || state == dsInsert) && !FReadOnly;
    if (editing != FEditing) {
        FEditing = editing;
        EditingChanged();
    }
}

void TDataLink::DataEvent(TDataEvent event, std::intptr_t info) {
    if (!FActive) return;
    switch (event) {
    case deFieldChange:
    case deRecordChange:
        // Field and record changes are ignored while the link writes its own data in UpdateRecord,
        // so its control doesn't hear back what it just wrote. A deRecordChange passes a null
        // field.
        if (!FUpdating) RecordChanged(reinterpret_cast<TField*>(info));
        break;
    case deDataSetChange: DataSetChanged(); break;
    case deDataSetScroll: DataSetScrolled(FScrolled); break;
    case deLayoutChange: LayoutChanged(); break;
    case deUpdateRecord: UpdateRecord(); break;
    case deCheckBrowseMode: CheckBrowseMode(); break;
    case deFocusControl: FocusControl(reinterpret_cast<TField**>(info)); break;
    case deUpdateState: UpdateState(); break;
    }
}

bool TDataLink::Edit() {
    if (!FReadOnly && FDataSource) FDataSource->Edit();
    // Returns whether the link is now editing, which AutoEdit, read-only state or a missing source
    // can prevent.
    return FEditing;
}

int TDataLink::FitWindow(bool centre) {
    const int old = FFirst;
    TDataSet* dataSet = DataSet();
    const int total = dataSet && dataSet->Active() ? static_cast<int>(dataSet->FOrder.size()) : 0;
    const int current = dataSet ? dataSet->FCurrent : -1;
    if (total == 0 || current < 0) {
        FFirst = 0;
    } else {
        // Example with 100 records and 10 buffers: FFirst 0, current 15 gives 6; centred, current
        // 15 gives 11. The clamp keeps the window inside the data, and with fewer records than
        // buffers FFirst is 0. The shift is returned.
        if (centre) FFirst = current - (FBufferCount - 1) / 2;
        else if (current < FFirst) FFirst = current;
        else if (current >= FFirst + FBufferCount) FFirst = current - FBufferCount + 1;
        FFirst = std::max(0, std::min(FFirst, total - FBufferCount));
    }
    return FFirst - old;
}

int TDataLink::ActiveRecord() const {
    if (!FActive) return 0;
    // The cursor's offset inside the window, never below 0.
    return std::max(0, DataSet()->FActivePos - FFirst);
}

void TDataLink::SetActiveRecord(int value) {
    // Moves FActivePos, which TField::Value reads, so a grid can read each row of its window.
    if (FActive) DataSet()->FActivePos = FFirst + value;
}

void TDataLink::SetBufferCount(int value) {
    // At least one buffer is kept.
    value = std::max(1, value);
    if (value == FBufferCount) return;
    FBufferCount = value;
    FitWindow(false);
}

int TDataLink::RecordCount() const {
    if (!FActive) return 0;
    const int total = static_cast<int>(DataSet()->FOrder.size());
    // The number of rows the window covers, from 0 to FBufferCount.
    return std::clamp(total - FFirst, 0, FBufferCount);
}

bool TDataLink::Bof() const { return DataSet() ? DataSet()->Bof() : true; }

bool TDataLink::Eof() const { return DataSet() ? DataSet()->Eof() : true; }

int TDataLink::MoveBy(int distance) { return DataSet() ? DataSet()->MoveBy(distance) : 0; }

void TDataLink::UpdateRecord() {
    // FUpdating is cleared even when UpdateData throws, and the exception is then passed on.
    FUpdating = true;
    try {
        UpdateData();
    } catch (...) {
        FUpdating = false;
        throw;
    }
    FUpdating = false;
}

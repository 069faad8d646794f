/*
 * Implements the conversions and comparison of Variant, whose value is a std::variant over
 * unassigned, Null, boolean, 64-bit integer, double, date and text. Each accessor switches on
 * VarType, which maps the std::variant's alternative index to TVarType, and converts where it can.
 * A conversion with no answer goes through CannotConvert, which throws EVariantError naming both
 * types. Null refuses every numeric and boolean conversion, while AsString maps Null and
 * Unassigned to the empty text.
 */
#include "vcl/Variants.h"

const Variant Null = Variant::MakeNull();

namespace {

[[noreturn]] void CannotConvert(const char* from, const char* to) {
    throw EVariantError(String("Could not convert variant of type (") + from + ") into type (" + to + ")");
}

const char* TypeName(TVarType type) {
    switch (type) {
    case varEmpty: return "Empty";
    case varNull: return "Null";
    case varBoolean: return "Boolean";
    case varInteger: return "Int64";
    case varDouble: return "Double";
    case varDate: return "Date";
    case varString: return "String";
    }
    return "Unknown";
}

bool IsNumeric(TVarType type) { return type == varInteger || type == varDouble || type == varDate || type == varBoolean; }

}  // namespace

Variant Variant::FromDateTime(TDateTime value) {
    Variant v;
    v.FValue = Date{value};
    return v;
}

Variant Variant::MakeNull() {
    Variant v;
    v.FValue = NullTag{};
    return v;
}

TVarType Variant::VarType() const {
    static constexpr TVarType types[] = {varEmpty, varNull, varBoolean, varInteger, varDouble, varDate, varString};
    // Indexed by the std::variant alternative, so this table must list the types in the same order
    // as FValue's alternatives in the header.
    return types[FValue.index()];
}

String Variant::AsString() const {
    switch (VarType()) {
    case varEmpty:
    case varNull: return String();
    case varBoolean: return std::get<bool>(FValue) ? "True" : "False";
    case varInteger: return IntToStr(std::get<std::int64_t>(FValue));
    case varDouble: return FloatToStrF(std::get<double>(FValue), ffGeneral, 15, 0);
    case varDate: return FloatToStrF(std::get<Date>(FValue).Value, ffGeneral, 15, 0);
    case varString: return std::get<String>(FValue);
    }
    return String();
}

double Variant::AsDouble() const {
    switch (VarType()) {
    case varEmpty: return 0;
    // True converts to -1, not 1, so AsInt64 of true also answers -1.
    case varBoolean: return std::get<bool>(FValue) ? -1 : 0;
    case varInteger: return static_cast<double>(std::get<std::int64_t>(FValue));
    case varDouble: return std::get<double>(FValue);
    case varDate: return std::get<Date>(FValue).Value;
    case varString: {
        double value;
        if (TryStrToFloat(std::get<String>(FValue), value)) return value;
        break;
    }
    case varNull: break;
    }
    CannotConvert(TypeName(VarType()), "Double");
}

std::int64_t Variant::AsInt64() const {
    switch (VarType()) {
    case varInteger: return std::get<std::int64_t>(FValue);
    case varString: {
        std::int64_t value;
        if (TryStrToInt64(std::get<String>(FValue), value)) return value;
        CannotConvert("String", "Int64");
    }
    case varNull: CannotConvert("Null", "Int64");
    default: {
        const double value = AsDouble();
        // Values beyond about ±9.2e18 raise instead of being cast.
        if (value < -9.2e18 || value > 9.2e18) CannotConvert(TypeName(VarType()), "Int64");
        // Rounds half away from zero: 2.5 becomes 3, -2.5 becomes -3, and 2.4 becomes 2.
        return static_cast<std::int64_t>(value < 0 ? value - 0.5 : value + 0.5);
    }
    }
}

bool Variant::AsBoolean() const {
    switch (VarType()) {
    case varBoolean: return std::get<bool>(FValue);
    case varString: {
        const String& text = std::get<String>(FValue);
        if (SameText(text, "True")) return true;
        if (SameText(text, "False")) return false;
        // Text that is neither True nor False (case ignored) must be a number: "0" is false, "2"
        // is true, and any other text raises EVariantError.
        return AsDouble() != 0;
    }
    case varNull: CannotConvert("Null", "Boolean");
    default: return AsDouble() != 0;
    }
}

bool Variant::operator==(const Variant& other) const {
    const TVarType a = VarType(), b = other.VarType();
    if (a == varNull || b == varNull) return a == b;
    if (a == varEmpty && b == varEmpty) return true;
    if (a == varString && b == varString) return std::get<String>(FValue) == std::get<String>(other.FValue);
    // Unassigned against text compares as text, so Unassigned equals the empty string.
    if ((a == varString || a == varEmpty) && (b == varString || b == varEmpty)) return AsString() == other.AsString();
    // A numeric value on either side converts both to double. So a number against Unassigned
    // compares with 0, and a number against text that is no number raises EVariantError from
    // AsDouble.
    if (IsNumeric(a) || IsNumeric(b)) return AsDouble() == other.AsDouble();
    return false;
}

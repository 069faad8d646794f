// Variants: a value of any of the simple types a field holds, or Null, the absence of a value.
#pragma once

#include "vcl/SysUtils.h"

#include <cstdint>
#include <variant>

class EVariantError : public Exception {
public:
    using Exception::Exception;
};

enum TVarType { varEmpty, varNull, varBoolean, varInteger, varDouble, varDate, varString };

// Unassigned (varEmpty) until given a value. A date is a TDateTime kept as its own type, so that it
// converts to text as a date.
class Variant {
public:
    Variant() = default;
    Variant(bool value) : FValue(value) {}
    Variant(int value) : FValue(static_cast<std::int64_t>(value)) {}
    Variant(std::int64_t value) : FValue(value) {}
    Variant(double value) : FValue(value) {}
    Variant(const char* value) : FValue(String(value ? value : "")) {}
    Variant(const String& value) : FValue(value) {}
    static Variant FromDateTime(TDateTime value);
    static Variant MakeNull();

    TVarType VarType() const;
    bool IsNull() const { return VarType() == varNull; }
    bool IsEmpty() const { return VarType() == varEmpty; }

    // Conversions raise EVariantError where the value has none (Null to a number, a text that is
    // no number); Null and Unassigned become the empty text.
    String AsString() const;
    double AsDouble() const;
    std::int64_t AsInt64() const;
    bool AsBoolean() const;

    // Null equals Null and nothing else; numbers and dates compare by value, texts case-sensitively;
    // a text compared with a number is converted first, and raises EVariantError when it is none.
    bool operator==(const Variant& other) const;

private:
    struct NullTag {};
    struct Date {
        double Value;
    };
    std::variant<std::monostate, NullTag, bool, std::int64_t, double, Date, String> FValue;
};

// The Null variant.
extern const Variant Null;

inline bool VarIsNull(const Variant& value) { return value.IsNull(); }
inline bool VarIsEmpty(const Variant& value) { return value.IsEmpty(); }
inline String VarToStr(const Variant& value) { return value.AsString(); }

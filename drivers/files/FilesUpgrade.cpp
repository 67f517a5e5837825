// FilesUpgrade.cpp: layouts compared, and records carried into a new
// layout by name, with exact conversions only.
#include <drivers/files/FilesUpgrade.h>

#include <core/foundation/EnglishArticle.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace Kov {

namespace {

const FField* fieldNamed(const FLayout& aLayout, const std::string& aName) {
    const int index = aLayout.fieldIndex(aName);
    // The pointer points into aLayout's fields, so it is only good while that layout is unchanged.
    return index < 0 ? nullptr : &aLayout.fields()[index];
}

// The end of aLayout with the association and role of anEnd.
const FEnd* sameEnd(const FLayout& aLayout, const FEnd& anEnd) {
    const int index = aLayout.endIndex(anEnd.association, anEnd.role);
    return index < 0 ? nullptr : &aLayout.ends()[index];
}

std::string kindText(const FField& aField) {
    // A String with a maximum shows it, e.g. "String(40)". A String with no maximum (0), and every
    // other kind, shows only the kind's name.
    if (aField.kind != FKind::String || aField.maxLength == 0) return kindName(aField.kind);
    return "String(" + std::to_string(aField.maxLength) + ")";
}

const char* plurality(const FEnd& anEnd) { return anEnd.oneEnd ? "one-end" : "many-end"; }

// --- values -------------------------------------------------------------------

// A value as one of the few things conversions work on.
struct Plain {
    // Integer is the default, so plainOf leaves it in place for the four integer kinds. A Bool
    // also uses integer, as 0 or 1.
    enum class Is { Integer, Real, Bool, Text, Bytes, Time } is = Is::Integer;
    int64_t integer = 0;
    double real = 0;
    std::string text;  // Text and Bytes
    FTimestamp time;
};

// std::get throws bad_variant_access when aValue does not hold the alternative that aKind implies.
// Unsigned 32-bit values fit in int64_t, so nothing is lost widening them.
Plain plainOf(const FValue& aValue, FKind aKind) {
    Plain plain;
    switch (aKind) {
    case FKind::ULong:
    case FKind::UInt: plain.integer = std::get<uint32_t>(aValue); break;
    case FKind::Long:
    case FKind::Int: plain.integer = std::get<int32_t>(aValue); break;
    case FKind::Bool:
        plain.is = Plain::Is::Bool;
        plain.integer = std::get<bool>(aValue) ? 1 : 0;
        break;
    case FKind::Float:
        plain.is = Plain::Is::Real;
        plain.real = std::get<float>(aValue);
        break;
    case FKind::Double:
        plain.is = Plain::Is::Real;
        plain.real = std::get<double>(aValue);
        break;
    case FKind::String:
        plain.is = Plain::Is::Text;
        plain.text = std::get<FText>(aValue).view();
        break;
    case FKind::Blob:
        plain.is = Plain::Is::Bytes;
        plain.text = std::get<FBlob>(aValue).bytes();
        break;
    case FKind::Timestamp:
        plain.is = Plain::Is::Time;
        plain.time = std::get<FTimestamp>(aValue);
        break;
    }
    return plain;
}

// The shortest text that reads back as the same value.
template <class T>
std::string textOf(T aValue) {
    char buffer[64];
    // With no format argument, to_chars writes the shortest text that reads back as the same value
    // (0.1 gives "0.1"). 64 bytes cover every int64_t, float and double; on error the text is
    // empty.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, aValue);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

// The number a text is, only when the text is exactly how that number is
// written (so nothing of the text is lost: "7", not "007" or " 7").
template <class T>
std::optional<T> numberOf(const std::string& aText) {
    T value{};
    const char* end = aText.data() + aText.size();
    // The parsed value is printed back and compared with the text. "007" parses to 7, but textOf
    // gives "7", so the answer is nothing. The same goes for "7.50" and "1e3", and from_chars
    // itself refuses " 7" and "+7".
    const auto [last, error] = std::from_chars(aText.data(), end, value);
    if (error != std::errc() || last != end || textOf(value) != aText) return std::nullopt;
    return value;
}

// The integer a plain value holds exactly, if any.
std::optional<int64_t> integerOf(const Plain& aPlain) {
    switch (aPlain.is) {
    case Plain::Is::Integer:
    case Plain::Is::Bool: return aPlain.integer;
    case Plain::Is::Real:
        // A real counts only if it is finite and whole, at most 9e15 in size (below 2^53, so the
        // double is exactly that integer), and not -0.0, whose sign would be lost as 0. So 3.0
        // gives 3, while 3.5, 1e16 and -0.0 give nothing.
        if (!std::isfinite(aPlain.real) || aPlain.real != std::trunc(aPlain.real) ||
            std::fabs(aPlain.real) > 9.0e15 || (aPlain.real == 0 && std::signbit(aPlain.real))) {
            return std::nullopt;
        }
        return static_cast<int64_t>(aPlain.real);
    case Plain::Is::Text: return numberOf<int64_t>(aPlain.text);
    default: return std::nullopt;
    }
}

std::optional<double> realOf(const Plain& aPlain) {
    switch (aPlain.is) {
    case Plain::Is::Integer:
    // Plain integers come only from 32-bit fields or bools, and every such value is exact in a
    // double.
    case Plain::Is::Bool: return static_cast<double>(aPlain.integer);
    case Plain::Is::Real: return aPlain.real;
    case Plain::Is::Text: return numberOf<double>(aPlain.text);
    default: return std::nullopt;
    }
}

// No input gives no output. UInt and ULong take 0 to 4294967295, and every other target takes the
// int32_t range. So 3000000000 fits a UInt but not an Int, and -1 fits an Int but not a UInt.
std::optional<FValue> inRange(std::optional<int64_t> aValue, FKind aKind) {
    if (!aValue) return std::nullopt;
    const int64_t value = *aValue;
    if (aKind == FKind::ULong || aKind == FKind::UInt) {
        if (value < 0 || value > std::numeric_limits<uint32_t>::max()) return std::nullopt;
        return FValue(static_cast<uint32_t>(value));
    }
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return FValue(static_cast<int32_t>(value));
}

std::optional<FValue> asText(const Plain& aPlain, FKind aFrom, int32_t aMaxLength) {
    std::string text;
    switch (aPlain.is) {
    case Plain::Is::Integer: text = textOf(aPlain.integer); break;
    case Plain::Is::Bool: text = aPlain.integer != 0 ? "true" : "false"; break;
    case Plain::Is::Real:
        // A Float source is printed at float precision. That way 0.1f becomes "0.1" rather than
        // the double text "0.10000000149011612", and it reads back as the same float.
        text = aFrom == FKind::Float ? textOf(static_cast<float>(aPlain.real)) : textOf(aPlain.real);
        break;
    case Plain::Is::Text: text = aPlain.text; break;
    case Plain::Is::Bytes:
        // A Blob holding a NUL byte cannot be a text, because a stored text ends at its first NUL.
        if (aPlain.text.find('\0') != std::string::npos) return std::nullopt;
        text = aPlain.text;
        break;
    case Plain::Is::Time: return std::nullopt;
    }
    // A maximum of 0 means none. The length is counted in bytes, and a text that is too long is
    // refused, never cut.
    if (aMaxLength > 0 && text.size() > static_cast<size_t>(aMaxLength)) return std::nullopt;
    return FValue(FText(text));
}

// aValue (of kind aFrom) as a value of aTo, or nothing when it cannot be
// kept exactly.
std::optional<FValue> convert(const FValue& aValue, FKind aFrom, const FField& aTo) {
    const Plain plain = plainOf(aValue, aFrom);
    switch (aTo.kind) {
    case FKind::ULong:
    case FKind::UInt:
    case FKind::Long:
    case FKind::Int: return inRange(integerOf(plain), aTo.kind);
    case FKind::Bool: {
        if (plain.is == Plain::Is::Text) {
            // Only the exact texts "true" and "false" become a bool. From numbers, only 0 and 1
            // do, so 1.0 passes and 2 or 0.5 do not.
            if (plain.text == "true" || plain.text == "false") return FValue(plain.text == "true");
            return std::nullopt;
        }
        const std::optional<int64_t> integer = integerOf(plain);
        if (!integer || (*integer != 0 && *integer != 1)) return std::nullopt;
        return FValue(*integer == 1);
    }
    case FKind::Float: {
        if (plain.is == Plain::Is::Text) {
            // A text is parsed as a float directly, so "0.1" becomes the float whose shortest text
            // is "0.1".
            const std::optional<float> value = numberOf<float>(plain.text);
            return value ? std::optional<FValue>(FValue(*value)) : std::nullopt;
        }
        const std::optional<double> real = realOf(plain);
        if (!real) return std::nullopt;
        const float narrow = static_cast<float>(*real);
        // A narrowed value is kept only if it widens back to the same double; for example 0.1 as a
        // double fails and 0.5 passes. NaN is let through because NaN never compares equal, even
        // to itself.
        const bool exact = std::isnan(*real) || static_cast<double>(narrow) == *real;
        return exact ? std::optional<FValue>(FValue(narrow)) : std::nullopt;
    }
    case FKind::Double: {
        const std::optional<double> real = realOf(plain);
        return real ? std::optional<FValue>(FValue(*real)) : std::nullopt;
    }
    case FKind::String: return asText(plain, aFrom, aTo.maxLength);
    case FKind::Blob:
        if (plain.is != Plain::Is::Text && plain.is != Plain::Is::Bytes) return std::nullopt;
        return FValue(FBlob(plain.text));
    case FKind::Timestamp:
        if (plain.is != Plain::Is::Time) return std::nullopt;
        return FValue(plain.time);
    }
    // Reached only for a target kind outside the cases above.
    return std::nullopt;
}

// Values are copied unchanged when the kind is the same. For a String, the new field must also
// have no maximum, or the old one a maximum no larger than it. String(20) to String(40) copies;
// String(40), or an unbounded String, into String(20) goes through convert, which checks each
// value's length.
bool sameKind(const FField& aFrom, const FField& aTo) {
    return aFrom.kind == aTo.kind &&
           (aFrom.kind != FKind::String || aTo.maxLength == 0 ||
            (aFrom.maxLength != 0 && aFrom.maxLength <= aTo.maxLength));
}

std::string describeValue(const FValue& aValue, FKind aKind) {
    const Plain plain = plainOf(aValue, aKind);
    switch (plain.is) {
    case Plain::Is::Text: {
        // Texts are shown up to 40 bytes, with "..." when longer; numbers and bools are shown as
        // the text a String would get, with no maximum.
        std::string text = plain.text.substr(0, 40);
        if (text.size() < plain.text.size()) text += "...";
        return "\"" + text + "\"";
    }
    case Plain::Is::Bytes: return "a blob of " + std::to_string(plain.text.size()) + " bytes";
    case Plain::Is::Time:
        return "the Timestamp of day " + std::to_string(plain.time.days) + ", second " +
               std::to_string(plain.time.seconds);
    default: {
        const std::optional<FValue> text = asText(plain, aKind, 0);
        return text ? std::string(std::get<FText>(*text).view()) : "its value";
    }
    }
}

// One record carried over; false with a message naming the field and the
// object at the first value or end that cannot be kept.
bool upgradeRecord(const FLayout& aFrom, const FObject& aRecord, const FLayout& aTo,
                   FObject& aResult, std::string& anError) {
    std::vector<FValue> values;
    values.reserve(aTo.fields().size());
    // The record is built in the new layout's field order, finding each field in the old layout by
    // name. Fields the old layout lacks get emptyValue of their kind. Old fields not named here
    // are dropped.
    for (const FField& field : aTo.fields()) {
        const int from = aFrom.fieldIndex(field.name);
        if (from < 0) {
            values.push_back(emptyValue(field.kind));
            continue;
        }
        const FField& stored = aFrom.fields()[from];
        const FValue& value = aRecord.values()[from];
        if (sameKind(stored, field)) {
            values.push_back(value);
            continue;
        }
        std::optional<FValue> converted = convert(value, stored.kind, field);
        if (!converted) {
            anError = "the field " + field.name + " of object " + std::to_string(aRecord.getID()) +
                      " holds " + describeValue(value, stored.kind) + ", which " +
                      englishArticle(kindText(field)) + " " + kindText(field) + " can not keep";
            return false;
        }
        values.push_back(std::move(*converted));
    }
    FObject result(aTo, std::move(values));
    // The object keeps its id, so partners that refer to it stay valid.
    result.setID(aRecord.getID());
    for (size_t i = 0; i < aTo.ends().size(); ++i) {
        const int from = aFrom.endIndex(aTo.ends()[i].association, aTo.ends()[i].role);
        // Ends that the old layout lacks are skipped here.
        if (from < 0) continue;
        const FAssociation& links = aRecord.ends()[from];
        std::vector<uint32_t> partners = links.isOneEnd()
                                             ? std::vector<uint32_t>{links.partner()}
                                             : links.partners();
        // A stored one-end holds a single partner id, and 0 there stands for no partner, so it
        // carries none.
        if (links.isOneEnd() && links.partner() == 0) partners.clear();
        // A many-end that becomes a one-end passes with zero or one partner and fails with two or
        // more.
        if (aTo.ends()[i].oneEnd && partners.size() > 1) {
            anError = "the association end " + endName(aTo.ends()[i]) + " of object " +
                      std::to_string(aRecord.getID()) + " holds " +
                      std::to_string(partners.size()) + " partners, and a one-end keeps one";
            return false;
        }
        for (uint32_t partner : partners) result.ends()[i].add(partner);
    }
    // aResult is written only on success, so a failed record leaves it as it was.
    aResult = std::move(result);
    return true;
}

}  // namespace

std::string describeLayoutChange(const FLayout& aStored, const FLayout& aDeclared) {
    // Layouts are first compared whole. After that, fields and ends are matched by name, and for
    // ends only the one/many distinction is compared. Each difference becomes a clause, and the
    // clauses are joined with "; ", e.g. "the field age changed from Int to String; the field nick
    // (String) is new".
    if (aStored == aDeclared) return "";
    std::vector<std::string> changes;
    for (const FField& stored : aStored.fields()) {
        const FField* declared = fieldNamed(aDeclared, stored.name);
        if (declared == nullptr) {
            changes.push_back("the field " + stored.name + " (" + kindText(stored) + ") is gone");
        } else if (!(*declared == stored)) {
            changes.push_back("the field " + stored.name + " changed from " + kindText(stored) +
                              " to " + kindText(*declared));
        }
    }
    for (const FField& declared : aDeclared.fields()) {
        if (fieldNamed(aStored, declared.name) == nullptr) {
            changes.push_back("the field " + declared.name + " (" + kindText(declared) +
                              ") is new");
        }
    }
    for (const FEnd& stored : aStored.ends()) {
        const FEnd* declared = sameEnd(aDeclared, stored);
        if (declared == nullptr) {
            changes.push_back("the association end " + endName(stored) + " is gone");
        } else if (declared->oneEnd != stored.oneEnd) {
            changes.push_back("the association end " + endName(stored) + " changed from a " +
                              plurality(stored) + " to a " + plurality(*declared));
        }
    }
    for (const FEnd& declared : aDeclared.ends()) {
        if (sameEnd(aStored, declared) == nullptr) {
            changes.push_back("the association end " + endName(declared) + " is new");
        }
    }
    // The layouts differ as a whole, yet every name matches with an equal field or end of the same
    // plurality.
    if (changes.empty()) changes.push_back("the same fields and ends are reported in another order");
    std::string text;
    for (const std::string& change : changes) text += (text.empty() ? "" : "; ") + change;
    return text;
}

bool upgradeTable(const FTable& aFrom, FTable& aTo, std::string& anError) {
    // Every record is converted into this local list first, so the first failure returns before
    // aTo is touched. Only a full success inserts the records.
    std::vector<FObject> records;
    records.reserve(aFrom.size());
    for (const FObject* record : aFrom.records()) {
        // A placeholder with no values, replaced by upgradeRecord when it succeeds.
        FObject result(aTo.layout(), std::vector<FValue>());
        if (!upgradeRecord(aFrom.layout(), *record, aTo.layout(), result, anError)) return false;
        records.push_back(std::move(result));
    }
    aTo.reserve(aTo.size() + records.size());
    for (FObject& record : records) aTo.insert(std::move(record));
    return true;
}

}  // namespace Kov

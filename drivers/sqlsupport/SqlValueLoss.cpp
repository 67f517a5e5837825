// SqlValueLoss.cpp: the conditions of a type change, and the refusal.
#include <drivers/sqlsupport/SqlValueLoss.h>

#include <core/foundation/EnglishArticle.h>

#include <charconv>
#include <cmath>
#include <string>

namespace Kov {

namespace {

// Integers beyond this are not all kept by a float.
const long long theLargestSingleInteger = 16777216;

// The end of a refusal, and what to do: the values are the old program's
// to change, or the new declaration's to keep.
const char* const theLeftAsItIs =
    "; the store is left as it is: change or remove those values with a program of the "
    "store's version, or declare a type that keeps them, then open the store again";

// Builds the comparison text that matches values under a limit, such as "col < -2147483648".
// std::to_string keeps the sign of a negative limit.
String below(const String& aColumn, long long aLimit) {
    return aColumn + " < " + String(std::to_string(aLimit).c_str());
}

String above(const String& aColumn, long long aLimit) {
    return aColumn + " > " + String(std::to_string(aLimit).c_str());
}

// A bool column counts as a whole number of its own range here, so it is tested only against
// bounds and never for a fraction.
bool isWholeLike(SqlValueKind aKind) {
    return aKind == SqlValueKind::Whole || aKind == SqlValueKind::Flag;
}

// The conditions of a number moving into a whole number or a bool of the
// range aLowest..aHighest.
void intoWhole(const SqlTableStore& aStore, const SqlStoredColumn& aFrom, const String& aColumn,
               long long aLowest, long long aHighest, std::vector<String>& someParts) {
    // A stored column that is not whole-like has no whole-number range to compare, so all three
    // tests are added. A double moving into a bool gives "fraction OR col < 0 OR col > 1".
    if (!isWholeLike(aFrom.type.kind)) {
        someParts.push_back(aStore.hasFraction(aColumn));
        someParts.push_back(below(aColumn, aLowest));
        someParts.push_back(above(aColumn, aHighest));
        return;
    }
    // Only the bounds that the stored range passes are tested. A stored -2147483648..2147483647
    // moving into 0..4294967295 adds just "col < 0". A stored range that fits adds nothing, which
    // leaves the condition empty.
    if (aFrom.type.lowest < aLowest) someParts.push_back(below(aColumn, aLowest));
    if (aFrom.type.highest > aHighest) someParts.push_back(above(aColumn, aHighest));
}

// The separator goes only between parts. An empty vector gives an empty String, which callers read
// as "no check needed".
String joined(const std::vector<String>& someParts, const char* aSeparator) {
    String text;
    for (const String& part : someParts) {
        if (text.size() > 0) text += aSeparator;
        text += part;
    }
    return text;
}

// std::to_chars without a format writes the shortest text that reads back as the same value of
// type T. If the buffer fails, the refusal falls back to the words "its value".
template <class T>
String shortest(T aValue) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, aValue);
    if (error != std::errc()) return "its value";
    return String(std::string(buffer, end).c_str());
}

String countText(long long aCount) {
    return String(std::to_string(aCount).c_str());
}

// The family of types a stored value belongs to, as a refusal names it.
const char* familyOf(SqlValueKind aKind) {
    switch (aKind) {
        case SqlValueKind::Time: return "time";
        case SqlValueKind::Binary: return "blob";
        case SqlValueKind::Text: return "text";
        default: return "number";
    }
}

}  // namespace

String sqlLossCondition(const SqlTableStore& aStore, const SqlStoredColumn& aFrom,
                        const SqlNewColumn& aTo) {
    const String column = aStore.written(aTo.name);
    const SqlValueKind from = aFrom.type.kind;
    const SqlValueKind to = aTo.type.kind;
    // Values of different families never convert, so any non-NULL value is a loss and only NULLs
    // pass.
    if (!sqlSameFamily(aFrom.type, aTo.type)) return column + " IS NOT NULL";
    // This comes after the family test, so only kinds of the same family without a known test
    // escape with an empty condition.
    if (from == SqlValueKind::Other || to == SqlValueKind::Other) return "";
    std::vector<String> parts;
    switch (to) {
        case SqlValueKind::Whole:
            // The driver's own columns hold what it wrote.
            if (from == SqlValueKind::Whole && aTo.typeName.size() == 0) break;
            // An attributed whole type is checked even when its stored column is whole too,
            // because an int and an unsigned share one column type.
            intoWhole(aStore, aFrom, column, aTo.type.lowest, aTo.type.highest, parts);
            break;
        case SqlValueKind::Flag:
            // A bool stored as a bool needs no test. Any other number must lie in 0..1: a whole
            // column of 0..255 adds only "col > 1".
            if (from != SqlValueKind::Flag) intoWhole(aStore, aFrom, column, 0, 1, parts);
            break;
        case SqlValueKind::Single:
            // A double is always tested. A whole column is tested only if its range passes
            // ±theLargestSingleInteger, so an int column is tested and a stored -100..100 is not.
            // The test itself is the store's own.
            if (from == SqlValueKind::Real ||
                (isWholeLike(from) && (aFrom.type.lowest < -theLargestSingleInteger ||
                                       aFrom.type.highest > theLargestSingleInteger))) {
                parts.push_back(aStore.changesAsSingle(column, aFrom.type));
            }
            break;
        case SqlValueKind::Text:
            // A maxLength of 0 is handled as no limit. A new unlimited text needs no test, and an
            // unlimited or longer stored text does: a stored 0 moving into 50 tests
            // longerThan(col, 50).
            if (aTo.type.maxLength > 0 &&
                (aFrom.type.maxLength == 0 || aFrom.type.maxLength > aTo.type.maxLength)) {
                parts.push_back(aStore.longerThan(column, aTo.type.maxLength, aFrom.type));
            }
            break;
        // Within one family, a double target, a time or a binary value keeps every value.
        default:
            break;
    }
    return joined(parts, " OR ");
}

String sqlLossRefusal(SqlTableStore& aStore, const SqlTableLayout& aLayout,
                      const std::vector<SqlStoredColumn>& someStored) {
    struct Check {
        const SqlNewColumn* column;
        const SqlStoredColumn* stored;
        String condition;
    };
    // Each Check points into aLayout.columns and someStored, so it is valid only during this call.
    std::vector<Check> checks;
    std::vector<String> conditions;
    for (const SqlNewColumn& column : aLayout.columns) {
        const SqlStoredColumn* stored = sqlStoredColumn(someStored, column.name);
        // A new column without a stored one has no values to lose.
        if (stored == nullptr) continue;
        const String condition = sqlLossCondition(aStore, *stored, column);
        if (condition.size() == 0) continue;
        checks.push_back({&column, stored, condition});
        // The parentheses keep each condition whole when the conditions are joined with OR, since
        // a condition may itself contain OR.
        conditions.push_back("(" + condition + ")");
    }
    // A single count over all conditions decides the common case, where nothing is lost, with one
    // statement. Per-column counts run only on the way to a refusal.
    if (checks.empty() || aStore.countRows(aLayout.table, joined(conditions, " OR ")) == 0) {
        return String();
    }
    // Only now, on the way to a refusal: which column, and an object.
    for (const Check& check : checks) {
        const long long count = aStore.countRows(aLayout.table, check.condition);
        if (count == 0) continue;
        unsigned long id = 0;
        String value;
        const SqlStoredColumn named{check.column->name, check.stored->type};
        // The example row can vanish between the count and this read. The next column is then
        // tried.
        if (!aStore.exampleRow(aLayout.table, check.condition, named, id, value)) {
            continue;
        }
        const String typeName =
            check.column->typeName.size() > 0 ? check.column->typeName : String("column");
        String objects;
        // A count of 1 adds nothing; a count of 3 adds " (3 objects hold such values)".
        if (count > 1) objects = " (" + countText(count) + " objects hold such values)";
        const char* article = englishArticle(static_cast<const char*>(typeName));
        const String field =
            aLayout.refusalHead + ": the field " + check.column->name + " of object " +
            String(id) + " holds " + value;
        if (!sqlSameFamily(check.stored->type, check.column->type)) {
            // Not a value out of the new type's range: no value of this
            // family becomes one of another.
            const char* family = familyOf(check.stored->type.kind);
            return field + ", " + englishArticle(family) + " " + family +
                   ", and no value is converted from one family of types into another (" +
                   englishArticle(family) + " " + family + " into " + article + " " + typeName +
                   ")" + objects + theLeftAsItIs;
        }
        return field + ", which " + article + " " + typeName + " can not keep" + objects +
               theLeftAsItIs;
    }
    // The rows went between the two counts: another program changed them.
    return aLayout.refusalHead + ": values of the table " + aLayout.table +
           " changed while they were checked; the store is left as it is: open it again";
}

void sqlRefuseLosses(SqlTableStore& aStore, const SqlTableLayout& aLayout,
                     const std::vector<SqlStoredColumn>& someStored) {
    const String refusal = sqlLossRefusal(aStore, aLayout, someStored);
    // An empty refusal does nothing; otherwise the text goes to the store's refuse().
    if (refusal.size() > 0) aStore.refuse(refusal);
}

String sqlExampleOf(double aValue, bool aSingle) {
    // Whole numbers as they are written, not in the shortest form ("3e+09").
    if (std::isfinite(aValue) && aValue == std::trunc(aValue) && std::fabs(aValue) < 1e15) {
        return String(std::to_string(static_cast<long long>(aValue)).c_str());
    }
    // A float column's value is shortened as a float, so a stored 0.1f shows as "0.1" and not as
    // its longer double expansion.
    return aSingle ? shortest(static_cast<float>(aValue)) : shortest(aValue);
}

String sqlExampleOf(const String& aText) {
    const std::string text = static_cast<const char*>(aText);
    // The cut is after 40 chars, and "..." is added only when something was cut: a text of exactly
    // 40 gets none.
    std::string shown = text.substr(0, 40);
    if (shown.size() < text.size()) shown += "...";
    return String(("\"" + shown + "\"").c_str());
}

}  // namespace Kov

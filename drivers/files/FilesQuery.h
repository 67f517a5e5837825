// FilesQuery.h: a selection as the flat-file driver keeps it once its
// condition has been translated: a tree of conditions on stored values and
// links, and the sort orders, by name.  Nothing in it refers to a table:
// it is bound to a concrete class's records when a cursor starts
// (FilesMatcher, FilesOrder), so one query serves every concrete class of
// the selection.
//
// Thread-safety: immutable once built; shared by a definition and its
// cursors on the model's thread.
#ifndef KOV_DRIVERS_FILES_FILES_QUERY_H
#define KOV_DRIVERS_FILES_FILES_QUERY_H

#include <db/Condition.h>
#include <drivers/files/FilesRecord.h>

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace Kov {

class Class;

// A timestamp compared with, in the width the application gave it.
struct FQueryTime {
    int64_t days;
    int64_t seconds;
};

// The value an attribute is compared with, in the width the application
// gave it: signed and unsigned integers, floating point, bool, text, a
// timestamp.
using FQueryValue = std::variant<int64_t, uint64_t, double, bool, std::string, FQueryTime>;

struct FQuery {
    enum class Kind {
        And,        // left and right
        Or,         // left or right
        Attribute,  // a stored value compared with a value
        Partner,    // the partners at an end compared with one object
        Inner       // the partners at an end compared with an inner selection
    };

    Kind kind = Kind::And;

    // And, Or.
    std::unique_ptr<FQuery> left;
    std::unique_ptr<FQuery> right;

    // Attribute: the attribute's name, the operator, the value, and the C++
    // type the application compared with (for messages).
    std::string attribute;
    Condition::AttributeOperator attributeOperator = Condition::AttrEqual;
    FQueryValue value;
    const char* valueType = "";

    // Partner and Inner: the association, the role of the selected class's
    // end, the role of the partner's end, the class at the partner's end,
    // and whether the condition asks for equality.
    std::string association;
    std::string role;
    std::string partnerRole;
    Class* partnerClass = nullptr;
    bool equal = true;

    // Partner: the object compared with; none (null, or an object without
    // an id) means "no partner".
    bool hasPartner = false;
    unsigned long partnerID = 0;

    // Inner: the inner selection's class and condition (null: every object
    // of the class).
    Class* innerClass = nullptr;
    std::unique_ptr<FQuery> inner;
};

struct FSortKey {
    std::string attribute;
    bool ascending;
};

// What a selection definition prepared: the condition (null: none), the
// sort orders, and the first fault found in the condition (then the
// selection raises it instead of running).
struct FilesQuery {
    std::unique_ptr<FQuery> condition;
    std::vector<FSortKey> sortKeys;
    std::string error;
};

}  // namespace Kov

#endif

// FilesMatcher.h: a selection's condition bound to the records of one
// concrete class, and evaluated on them where they lie.
//
// Binding resolves every attribute and association end of the condition to
// its position in the class's record layout and checks that each value can
// be compared with what the class stores; the objects of inner selections
// are looked up once, then.  Evaluating a record reads its stored values and
// id lists in place: nothing is copied or allocated per record, and no
// object is made.
//
// What the conditions mean:
//   - numbers (every integer kind, float, double, and bool as 0 and 1)
//     compare by value whatever their types; a NaN equals nothing, and is
//     neither greater nor less than anything;
//   - texts compare byte by byte (case-sensitive); "like" matches a
//     pattern (FilesLike.h); timestamps compare by day, then second;
//   - a role equals an object when the object is among the partners at the
//     selected class's end; it equals "none" (a null object, or one without
//     an id) when there is no partner there;
//   - a role equals an inner selection when at least one partner is an
//     object of the inner selection's class (or its subclasses) that meets
//     the inner condition;
//   - "not equal" is exactly the negation of "equal", for both.
//
// Thread-safety: one matcher per cursor start, on the model's thread.
#ifndef KOV_DRIVERS_FILES_FILES_MATCHER_H
#define KOV_DRIVERS_FILES_FILES_MATCHER_H

#include <drivers/files/FilesQuery.h>
#include <drivers/files/FilesRecord.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Kov {

class Class;
class FilesDriver;

class FMatcher {
public:
    // Binds aQuery (null: every record matches) to the records of aClass.
    // Loads the tables it needs through aDriver (never dropping one).  False,
    // with anError, when the condition does not fit the class or a table
    // cannot be used.
    bool bind(FilesDriver& aDriver, Class* aClass, const FQuery* aQuery, std::string& anError);

    bool matches(const FObject& aRecord) const {
        return myTests.empty() || evaluate(0, aRecord);
    }

private:
    enum class Test : uint8_t { And, Or, Integer, Floating, Text, Like, Time, Partner, Inner };

    struct Node {
        Test test = Test::And;
        Condition::AttributeOperator comparison = Condition::AttrEqual;
        FKind kind = FKind::Int;  // of the stored field
        uint32_t position = 0;    // of the field, or of the association end
        uint32_t left = 0;        // And, Or: the operands' nodes
        uint32_t right = 0;
        int64_t integer = 0;
        long double floating = 0;
        std::string text;
        FQueryTime time{0, 0};
        // Partner, Inner.
        bool equal = true;
        bool hasPartner = false;
        bool storable = true;  // a partner id the store can hold at all
        uint32_t partner = 0;
        std::vector<uint32_t> partners;  // Inner: sorted
    };

    // Appends the nodes of aQuery; its index, or -1 with anError.
    int add(FilesDriver& aDriver, Class* aClass, const FLayout& aLayout, const FQuery& aQuery,
            std::string& anError);
    bool bindAttribute(Class* aClass, const FLayout& aLayout, const FQuery& aQuery, Node& aNode,
                       std::string& anError);
    bool bindEnd(Class* aClass, const FLayout& aLayout, const FQuery& aQuery, Node& aNode,
                 std::string& anError);
    bool evaluate(uint32_t anIndex, const FObject& aRecord) const;
    bool holdsAttribute(const Node& aNode, const FValue& aValue) const;
    static bool holdsLinks(const Node& aNode, const FAssociation& aLinks);

    std::vector<Node> myTests;
};

// The ids of the objects of aClass and of its subclasses that aQuery (null:
// every object) selects, ascending and without repeats.  False, with
// anError, as FMatcher::bind.
bool selectedIDs(FilesDriver& aDriver, Class* aClass, const FQuery* aQuery,
                 std::vector<uint32_t>& anIDs, std::string& anError);

}  // namespace Kov

#endif

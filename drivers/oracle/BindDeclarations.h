// BindDeclarations.h: reads the bind variables declared inside a statement
// text.
//
// A statement text names each bind variable once, with its type and its
// direction in angle brackets right behind the name:
//
//     BEGIN :r<int,out> := Item_pkg.find(:id<unsigned,in>); END;
//
// Types: int, unsigned, long, short, float, double, char[N] (a text of at
// most N - 1 characters, N from 2 to 32767), clob, blob.  Directions: in,
// out, inout.  Blanks are allowed around the parts inside the brackets.
//
// The text sent to the database keeps every variable as ":name" and drops
// the declarations.  Colons inside '...' literals (a doubled quote stays in
// the literal), "..." names and comments (-- to the line end, /* */) are
// text, not variables; ":=" is PL/SQL's assignment.  Anything else after a
// colon must be a declared variable: an undeclared ":name", a declaration
// that cannot be read and a name declared twice raise StreamError
// kStreamBadDeclaration, naming what is wrong.
//
// Thread-safety: pure functions.
#ifndef KOV_DRIVERS_ORACLE_BIND_DECLARATIONS_H
#define KOV_DRIVERS_ORACLE_BIND_DECLARATIONS_H

#include <string>
#include <vector>

namespace Kov {

enum class BindType { Int, Unsigned, Long, Short, Float, Double, Char, Clob, Blob };

struct BindVariable {
    std::string name;         // without the colon
    BindType type = BindType::Int;
    int charSize = 0;         // N of char[N]; 0 for the other types
    bool input = false;       // in or inout
    bool output = false;      // out or inout

    bool isLob() const { return type == BindType::Clob || type == BindType::Blob; }
};

struct BoundText {
    std::string serverText;               // declarations removed
    std::vector<BindVariable> variables;  // in the order of the text
};

BoundText parseBindDeclarations(const std::string& aText);

// The declaration's own spelling, as "char[41]" or "unsigned".
std::string bindTypeName(const BindVariable& aVariable);

}  // namespace Kov

#endif

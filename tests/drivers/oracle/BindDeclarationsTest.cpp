// The bind-declaration parser on its own: what becomes a variable, what
// stays text, and what is refused.
#include <drivers/oracle/BindDeclarations.h>
#include <drivers/oracle/StreamError.h>

#include <gtest/gtest.h>

namespace oratest {

using namespace Kov;

namespace {

// Builds the server text, a " |" separator, then one " name:type:flags" entry per variable in
// declaration order; input adds "i" and output adds "o", so inout gives "io", and
// ":id<unsigned,in>" yields "id:unsigned:i".
std::string describe(const BoundText& aText) {
    std::string text = aText.serverText + " |";
    for (const BindVariable& each : aText.variables) {
        text += " " + each.name + ":" + bindTypeName(each) + ":" + (each.input ? "i" : "") +
                (each.output ? "o" : "");
    }
    return text;
}

// Each declaration ":name<type,direction>" must shrink to ":name" in the server text while text
// without declarations, including PL/SQL ":=", passes through unchanged.
TEST(BindDeclarations, VariablesBecomePlaceholdersAndTextStaysText) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"select 1 from dual", "select 1 from dual |"},
        {"BEGIN :r<int,out> := Item_pkg.find(:id<unsigned,in>); END;",
         "BEGIN :r := Item_pkg.find(:id); END; | r:int:o id:unsigned:i"},
        {":a<long,inout> :b<short,in> :c<float,out> :d<double,in>",
         ":a :b :c :d | a:long:io b:short:i c:float:o d:double:i"},
        {"x(:t< char[41] , in >, :c<clob,in>, :b<blob,out>)",
         "x(:t, :c, :b) | t:char[41]:i c:clob:i b:blob:o"},
        // Colons inside literals, quoted names and comments are text.
        {"select ':a<int,in>', 'it''s :x' from \":q\" -- :c\n/* :d<int,in> */ where a = :v<int,in>",
         "select ':a<int,in>', 'it''s :x' from \":q\" -- :c\n/* :d<int,in> */ where a = :v |"
         " v:int:i"},
        // PL/SQL assignment is no variable.
        {"BEGIN x := 1; END;", "BEGIN x := 1; END; |"},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(describe(parseBindDeclarations(each.text)), each.expected) << each.text;
    }
}

// Every bad input must throw a StreamError with code kStreamBadDeclaration and the message "Bind
// declaration: " plus the case's text; sizes 1, 40000 and an empty size all get the same range
// message.
TEST(BindDeclarations, DeclarationsThatCannotBeReadAreRefusedByName) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"select :x from dual", ":x is not declared"},
        {"select :1 from dual", "a ':' that starts no variable"},
        {"x(:a<int,in>, :a<int,in>)", ":a is declared twice"},
        {"x(:a<integer,in>)", ":a has the unknown type 'integer'"},
        {"x(:a<int,both>)", ":a has no direction in, out or inout"},
        {"x(:a<int in>)", ":a expects ','"},
        {"x(:a<int,in)", ":a expects '>'"},
        {"x(:a<char,in>)", ":a expects '['"},
        {"x(:a<char[1],in>)", ":a needs a size from 2 to 32767 in char[N]"},
        {"x(:a<char[40000],in>)", ":a needs a size from 2 to 32767 in char[N]"},
        {"x(:a<char[],in>)", ":a needs a size from 2 to 32767 in char[N]"},
        {"x(:a<", ":a has the unknown type ''"},
    };
    for (const Case& each : cases) {
        try {
            parseBindDeclarations(each.text);
            // Reached only when parsing threw nothing; any exception other than StreamError
            // escapes the loop and fails the test.
            ADD_FAILURE() << "accepted: " << each.text;
        } catch (const StreamError& error) {
            EXPECT_EQ(error.getCode(), kStreamBadDeclaration);
            EXPECT_EQ(error.getMessage(), std::string("Bind declaration: ") + each.message)
                << each.text;
        }
    }
}

}  // namespace
}  // namespace oratest

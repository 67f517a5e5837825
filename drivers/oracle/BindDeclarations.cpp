// BindDeclarations.cpp: a single pass over the statement text that copies
// it, skipping literals, quoted names and comments, and replaces each
// ":name<type,direction>" by ":name".
#include <drivers/oracle/BindDeclarations.h>
#include <drivers/oracle/StreamError.h>

#include <cctype>
#include <set>

namespace Kov {

namespace {

// A variable name must start with a letter or underscore, so ":1" or ": x" after a colon is
// refused rather than copied.
bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isNamePart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Every parse error throws here, so parsing stops at the first fault and no partial BoundText is
// returned.
[[noreturn]] void refuse(const std::string& aWhat) {
    throw StreamError(kStreamBadDeclaration, "Bind declaration: " + aWhat);
}

// Keeps a reference to the caller's text, which must outlive it; position() tells the main loop
// where to resume after the closing '>'.
class DeclarationReader {
public:
    DeclarationReader(const std::string& aText, std::size_t aPos) : myText(aText), myPos(aPos) {}

    // Reads "<type,direction>" starting at the "<".
    BindVariable read(const std::string& aName) {
        BindVariable variable;
        variable.name = aName;
        // The caller has already checked that myPos is at '<'.
        ++myPos;  // '<'
        skipBlanks();
        // word() stops at the first character that is not a name part, so "char[41]" yields "char"
        // and leaves '[' for readType.
        std::string type = word();
        readType(variable, type);
        skipBlanks();
        expect(',', variable);
        skipBlanks();
        std::string direction = word();
        if (direction == "in") {
            variable.input = true;
        } else if (direction == "out") {
            variable.output = true;
        } else if (direction == "inout") {
            variable.input = variable.output = true;
        } else {
            // An empty direction, as in "<int,>", also fails here.
            refuse(":" + aName + " has no direction in, out or inout");
        }
        skipBlanks();
        expect('>', variable);
        return variable;
    }

    std::size_t position() const { return myPos; }

private:
    void skipBlanks() {
        while (myPos < myText.size() && (myText[myPos] == ' ' || myText[myPos] == '\t')) ++myPos;
    }

    // This returns an empty string when no name character follows; an empty type then fails as
    // unknown type ''.
    std::string word() {
        std::size_t start = myPos;
        while (myPos < myText.size() && isNamePart(myText[myPos])) ++myPos;
        return myText.substr(start, myPos - start);
    }

    void expect(char aCharacter, const BindVariable& aVariable) {
        // A declaration cut off at the end of the text, as ":a<int,in", is refused here rather
        // than read past the end.
        if (myPos >= myText.size() || myText[myPos] != aCharacter) {
            refuse(":" + aVariable.name + " expects '" + std::string(1, aCharacter) + "'");
        }
        ++myPos;
    }

    void readType(BindVariable& aVariable, const std::string& aType) {
        static const struct {
            const char* name;
            BindType type;
        } kTypes[] = {{"int", BindType::Int},     {"unsigned", BindType::Unsigned},
                      {"long", BindType::Long},   {"short", BindType::Short},
                      {"float", BindType::Float}, {"double", BindType::Double},
                      {"clob", BindType::Clob},   {"blob", BindType::Blob}};
        for (const auto& each : kTypes) {
            if (aType == each.name) {
                aVariable.type = each.type;
                return;
            }
        }
        // char is the only type that carries a size, so "char" must be followed by "[N]".
        if (aType != "char") refuse(":" + aVariable.name + " has the unknown type '" + aType + "'");
        aVariable.type = BindType::Char;
        skipBlanks();
        expect('[', aVariable);
        std::string digits = word();
        // At most five digits keeps stoi from overflowing; "99999" passes here and the range check
        // refuses it. "040" reads as 40, and "4a" is not numeric, gives 0 and is refused.
        bool numeric = !digits.empty() && digits.size() <= 5;
        for (char c : digits) numeric = numeric && std::isdigit(static_cast<unsigned char>(c));
        int size = numeric ? std::stoi(digits) : 0;
        if (size < 2 || size > 32767) {
            refuse(":" + aVariable.name + " needs a size from 2 to 32767 in char[N]");
        }
        aVariable.charSize = size;
        expect(']', aVariable);
    }

    const std::string& myText;
    std::size_t myPos;
};

// The position after a literal, quoted name or comment starting at aPos,
// or aPos when none starts there.
std::size_t skipQuoted(const std::string& aText, std::size_t aPos) {
    // The caller only passes aPos inside the text.
    const char c = aText[aPos];
    auto until = [&](const std::string& anEnd, std::size_t aFrom) {
        std::size_t end = aText.find(anEnd, aFrom);
        // An unterminated literal or comment runs to the text's end, so the rest is copied
        // verbatim and no variable is found in it.
        return end == std::string::npos ? aText.size() : end + anEnd.size();
    };
    if (c == '\'') {
        // A doubled quote inside reads as the end and a new start: same text.
        return until("'", aPos + 1);
    }
    if (c == '"') return until("\"", aPos + 1);
    // The line comment's end includes its newline.
    if (c == '-' && aPos + 1 < aText.size() && aText[aPos + 1] == '-') return until("\n", aPos + 2);
    if (c == '/' && aPos + 1 < aText.size() && aText[aPos + 1] == '*') return until("*/", aPos + 2);
    return aPos;
}

}  // namespace

BoundText parseBindDeclarations(const std::string& aText) {
    BoundText result;
    std::set<std::string> names;
    std::size_t pos = 0;
    while (pos < aText.size()) {
        std::size_t skipped = skipQuoted(aText, pos);
        if (skipped != pos) {
            result.serverText.append(aText, pos, skipped - pos);
            pos = skipped;
            continue;
        }
        const char c = aText[pos];
        // A colon at the very end, or in ":=", is copied as plain text.
        if (c != ':' || pos + 1 >= aText.size() || aText[pos + 1] == '=') {
            result.serverText += c;
            ++pos;
            continue;
        }
        std::size_t nameEnd = pos + 1;
        if (!isNameStart(aText[nameEnd])) refuse("a ':' that starts no variable");
        while (nameEnd < aText.size() && isNamePart(aText[nameEnd])) ++nameEnd;
        std::string name = aText.substr(pos + 1, nameEnd - pos - 1);
        // Every use of a variable needs its declaration, so a name may appear only once in the
        // text; a second plain ":name" is refused as undeclared.
        if (nameEnd >= aText.size() || aText[nameEnd] != '<') refuse(":" + name + " is not declared");
        if (!names.insert(name).second) refuse(":" + name + " is declared twice");
        DeclarationReader reader(aText, nameEnd);
        result.variables.push_back(reader.read(name));
        // The declaration is dropped from the server text, and scanning resumes just past its '>'.
        result.serverText += ":" + name;
        pos = reader.position();
    }
    return result;
}

std::string bindTypeName(const BindVariable& aVariable) {
    switch (aVariable.type) {
        case BindType::Int: return "int";
        case BindType::Unsigned: return "unsigned";
        case BindType::Long: return "long";
        case BindType::Short: return "short";
        case BindType::Float: return "float";
        case BindType::Double: return "double";
        case BindType::Char: return "char[" + std::to_string(aVariable.charSize) + "]";
        case BindType::Clob: return "clob";
        case BindType::Blob: return "blob";
    }
    // Reached only for a value outside the listed enumerators.
    return "";
}

}  // namespace Kov

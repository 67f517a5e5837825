// SqlReservedWords.cpp: looking names up in a database's reserved words,
// and writing them quoted.
#include <drivers/sqlsupport/SqlReservedWords.h>

namespace Kov {

namespace {

std::string upper(const char* aText) {
    return static_cast<const char*>(String(aText).toUpper());
}

bool isNamePart(char aCharacter) {
    return (aCharacter >= 'a' && aCharacter <= 'z') || (aCharacter >= 'A' && aCharacter <= 'Z') ||
           (aCharacter >= '0' && aCharacter <= '9') || aCharacter == '_';
}

}  // namespace

SqlReservedWords::SqlReservedWords(Quotes aQuotes, std::initializer_list<const char*> someWords)
    : myQuotes(aQuotes) {
    for (const char* word : someWords) myWords.insert(upper(word));
}

bool SqlReservedWords::isReserved(const char* aName) const {
    return myWords.count(upper(aName)) > 0;
}

String SqlReservedWords::written(const String& aName) const {
    if (!isReserved(aName)) return aName;
    if (myQuotes == Quotes::Brackets) return "[" + aName + "]";
    return "\"" + aName.toUpper() + "\"";
}

// Each run of name characters that starts a field (after the start or a
// comma and its blanks) is a name; what follows it in the field (ASC,
// DESC) is not.
String SqlReservedWords::writtenFields(const String& someFields) const {
    const std::string fields = static_cast<const char*>(someFields);
    std::string result;
    bool atFieldStart = true;
    std::size_t at = 0;
    while (at < fields.size()) {
        const char c = fields[at];
        if (atFieldStart && isNamePart(c)) {
            std::size_t end = at;
            while (end < fields.size() && isNamePart(fields[end])) ++end;
            result += static_cast<const char*>(written(fields.substr(at, end - at).c_str()));
            at = end;
            atFieldStart = false;
            continue;
        }
        if (c == ',') atFieldStart = true;
        result += c;
        ++at;
    }
    return String(result.c_str());
}

}  // namespace Kov

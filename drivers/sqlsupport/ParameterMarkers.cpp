// ParameterMarkers.cpp: the marker scan, one pass over the text.
#include <drivers/sqlsupport/ParameterMarkers.h>

#include <string>

namespace odbclib {

std::vector<Kov::String> splitAtMarkers(const char* aSql) {
    std::vector<Kov::String> parts;
    std::string part;
    bool inMarkerWord = false;
    bool inLiteral = false;
    for (const char* c = aSql ? aSql : ""; *c != '\0'; ++c) {
        if (*c == '?' && !inLiteral) {
            parts.emplace_back(part.c_str());
            part.clear();
            inMarkerWord = !inMarkerWord;
            continue;
        }
        // A doubled quote inside a literal closes and reopens it, which
        // leaves the literal open as it should.
        if (*c == '\'' && !inMarkerWord) {
            inLiteral = !inLiteral;
        }
        part += *c;
    }
    parts.emplace_back(part.c_str());
    return parts;
}

}  // namespace odbclib

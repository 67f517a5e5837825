// TextPieces.h: pieces of the texts a test reads (a statement, a message).
//
// Thread-safety: pure functions.
#ifndef KOV_TESTS_SUPPORT_TEXT_PIECES_H
#define KOV_TESTS_SUPPORT_TEXT_PIECES_H

#include <string>
#include <vector>

namespace kovtest {

// The text between aStart and anEnd in aText, where a message hands the
// user a statement, say (empty when they are not in it).
inline std::string between(const std::string& aText, const std::string& aStart,
                           const std::string& anEnd) {
    const std::size_t start = aText.find(aStart);
    if (start == std::string::npos) return "";
    const std::size_t from = start + aStart.size();
    const std::size_t end = aText.find(anEnd, from);
    return end == std::string::npos ? "" : aText.substr(from, end - from);
}

// The quoted literals of an SQL text, their doubled quotes undone.
inline std::vector<std::string> quotedLiterals(const std::string& aText) {
    std::vector<std::string> found;
    std::size_t at = aText.find('\'');
    while (at != std::string::npos) {
        std::string value;
        std::size_t next = at + 1;
        for (; next < aText.size(); ++next) {
            if (aText[next] != '\'') {
                value += aText[next];
            } else if (next + 1 < aText.size() && aText[next + 1] == '\'') {
                value += '\'';
                ++next;
            } else {
                break;
            }
        }
        found.push_back(value);
        at = next + 1 < aText.size() ? aText.find('\'', next + 1) : std::string::npos;
    }
    return found;
}

}  // namespace kovtest

#endif

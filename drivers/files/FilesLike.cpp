// FilesLike.cpp: "%" and "_" pattern matching over UTF-8 text.
//
// The match runs left to right and remembers only the last "%" met: when
// the text stops matching, that "%" takes one byte more and the match
// resumes behind it.  Earlier "%"s never need to be revisited, since a
// later one can absorb whatever they would have taken.
#include <drivers/files/FilesLike.h>

#include <cstddef>

namespace Kov {

namespace {

bool isContinuation(unsigned char aByte) { return (aByte & 0xC0) == 0x80; }

// The position after the character that starts at aPosition.
size_t afterCharacter(std::string_view aText, size_t aPosition) {
    const unsigned char lead = static_cast<unsigned char>(aText[aPosition]);
    size_t length = 1;
    if (lead >= 0xC0 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF7) {
        length = 4;
    }
    size_t end = aPosition + 1;
    while (end < aPosition + length && end < aText.size() &&
           isContinuation(static_cast<unsigned char>(aText[end]))) {
        ++end;
    }
    return end;
}

}  // namespace

bool likeMatches(std::string_view aText, std::string_view aPattern) {
    constexpr size_t kNone = static_cast<size_t>(-1);
    size_t text = 0;
    size_t pattern = 0;
    size_t afterStar = kNone;  // pattern position behind the last "%"
    size_t starText = 0;       // where the text stood when it was met
    while (text < aText.size()) {
        if (pattern < aPattern.size()) {
            const char wanted = aPattern[pattern];
            if (wanted == '%') {
                afterStar = ++pattern;
                starText = text;
                continue;
            }
            if (wanted == '_') {
                text = afterCharacter(aText, text);
                ++pattern;
                continue;
            }
            if (wanted == aText[text]) {
                ++text;
                ++pattern;
                continue;
            }
        }
        if (afterStar == kNone) return false;
        pattern = afterStar;
        text = ++starText;
    }
    while (pattern < aPattern.size() && aPattern[pattern] == '%') ++pattern;
    return pattern == aPattern.size();
}

}  // namespace Kov

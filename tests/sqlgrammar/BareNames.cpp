// BareNames.cpp: the words of SQL texts outside literals and quoted names.
#include "BareNames.h"

#include <algorithm>
#include <cctype>

namespace sqlgrammar {

namespace {

// Calls aWord(text, start) for each bare word of aText and anOther(text,
// start, end) for each run between them (literals and quoted names
// included), in order.
template <class Word, class Other>
void walk(const std::string& aText, Word aWord, Other anOther) {
    // The cast to unsigned char keeps bytes above 127 from reaching std::isalnum as negative
    // values, which the C library does not accept.
    const auto isNamePart = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$' ||
               c == '#' || c == '@' || c == ':';
    };
    std::size_t at = 0;
    while (at < aText.size()) {
        const std::size_t start = at;
        // A word runs as far as name characters go, so :Order is one word and does not equal
        // Order.
        if (isNamePart(aText[at])) {
            while (at < aText.size() && isNamePart(aText[at])) ++at;
            aWord(aText.substr(start, at - start));
            continue;
        }
        const char c = aText[at];
        // A doubled quote needs no special case: in 'it''s' the first piece ends at the second
        // quote and the third quote opens a new piece, so s is never read as a word.
        const char closing = c == '\'' ? '\'' : c == '[' ? ']' : c == '"' ? '"' : '\0';
        if (closing != '\0') {
            const std::size_t end = aText.find(closing, at + 1);
            at = end == std::string::npos ? aText.size() : end;
        }
        // Steps past the closing character, or past a single character that opened no quote; an
        // unclosed quote leaves at one past the end, which the std::min below clamps.
        ++at;
        anOther(aText.substr(start, std::min(at, aText.size()) - start));
    }
}

}  // namespace

std::vector<std::string> bareWords(const std::string& aText) {
    std::vector<std::string> words;
    walk(aText, [&](const std::string& aWord) { words.push_back(aWord); },
         [](const std::string&) {});
    return words;
}

std::string quotedBare(const std::string& aText, const std::set<std::string>& someNames,
                       const std::string& anOpen, const std::string& aClose) {
    std::string quoted;
    walk(aText,
         [&](const std::string& aWord) {
             // Every character reaches one of the two callbacks, so only matching words change:
             // SELECT Order FROM t with {Order}, [ and ] gives SELECT [Order] FROM t.
             quoted += someNames.count(aWord) > 0 ? anOpen + aWord + aClose : aWord;
         },
         [&](const std::string& aRun) { quoted += aRun; });
    return quoted;
}

std::string bareNames(const std::vector<std::string>& someTexts,
                      const std::set<std::string>& someNames) {
    std::string bare;
    for (const std::string& text : someTexts) {
        for (const std::string& word : bareWords(text)) {
            // A name that stands bare twice in one text adds two entries.
            if (someNames.count(word) > 0) bare += word + " unquoted in:\n" + text + "\n";
        }
    }
    return bare;
}

::testing::AssertionResult quotedEverywhere(const std::vector<std::string>& someTexts,
                                            const std::set<std::string>& someNames) {
    const std::string bare = bareNames(someTexts, someNames);
    if (bare.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << bare;
}

}  // namespace sqlgrammar

// BareNames.cpp: the words of SQL texts outside literals and quoted names.
#include "BareNames.h"

#include <cctype>

namespace sqlgrammar {

std::vector<std::string> bareWords(const std::string& aText) {
    std::vector<std::string> words;
    std::string word;
    const auto isNamePart = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$' ||
               c == '#' || c == '@' || c == ':';
    };
    for (std::size_t at = 0; at < aText.size(); ++at) {
        const char c = aText[at];
        if (isNamePart(c)) {
            word += c;
            continue;
        }
        if (!word.empty()) words.push_back(word);
        word.clear();
        const char closing = c == '\'' ? '\'' : c == '[' ? ']' : c == '"' ? '"' : '\0';
        if (closing != '\0') {
            const std::size_t end = aText.find(closing, at + 1);
            at = end == std::string::npos ? aText.size() : end;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

std::string bareNames(const std::vector<std::string>& someTexts,
                      const std::set<std::string>& someNames) {
    std::string bare;
    for (const std::string& text : someTexts) {
        for (const std::string& word : bareWords(text)) {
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

// EnglishArticle.h: "a" or "an" before a word the program does not know
// in advance (a type, a class name), so that its messages read right: "an
// int", "an Order", "a String(10)", "a User", "a unique index".
//
// The choice goes by the sound the word begins with, as far as its first
// letters tell: a vowel letter takes "an", except where it sounds like a
// "y" or a "w" (uni-, use-, usu-, eu-, one-); a consonant takes "a", except
// a silent h (hour, honest, honour, heir).  Header only: the store plug-ins
// and the design tool use it too.
//
// Thread-safety: a pure function.
#ifndef KOV_CORE_FOUNDATION_ENGLISH_ARTICLE_H
#define KOV_CORE_FOUNDATION_ENGLISH_ARTICLE_H

#include <cctype>
#include <string>

namespace Kov {

// "a" or "an" for aWord; "a" for an empty word.
inline const char* englishArticle(const std::string& aWord) {
    std::string start;
    for (char c : aWord.substr(0, 6)) {
        start += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const auto begins = [&](const char* aPrefix) { return start.rfind(aPrefix, 0) == 0; };
    for (const char* silent : {"hour", "honest", "honou", "honor", "heir"}) {
        if (begins(silent)) return "an";
    }
    if (start.empty() || std::string("aeiou").find(start[0]) == std::string::npos) return "a";
    for (const char* sounded : {"uni", "use", "usu", "uti", "eu", "one", "once"}) {
        if (begins(sounded)) return "a";
    }
    return "an";
}

}  // namespace Kov

#endif

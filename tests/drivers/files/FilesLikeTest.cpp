// The flat-file store's "like" patterns: % for any run, _ for one UTF-8
// character, everything else exact.
#include <drivers/files/FilesLike.h>

#include <gtest/gtest.h>

namespace {

struct LikeCase {
    const char* text;
    const char* pattern;
    bool matches;
};

const LikeCase theLikeCases[] = {
    {"", "", true},
    {"", "%", true},
    {"", "_", false},
    {"a", "", false},
    {"Dune", "Dune", true},
    {"Dune", "dune", false},  // case-sensitive
    {"Dune", "Dun", false},   // the whole text
    {"Dune", "D%", true},
    {"Dune", "%e", true},
    {"Dune", "%u%", true},
    {"Dune", "%x%", false},
    {"Dune", "D__e", true},
    {"Dune", "D_e", false},
    {"Dune", "____", true},
    {"Dune", "_____", false},
    // A later % must be able to give back what it took.
    {"abcbcd", "a%bcd", true},
    {"abcabcabd", "%abd", true},
    {"aaa", "%aa%a", true},
    {"aab", "%a_", true},
    {"ab", "%b_", false},
    {"mississippi", "m%iss%pi", true},
    {"mississippi", "m%iss%pix", false},
    // Wildcard characters in the text are ordinary characters there.
    {"100%_sure", "100%", true},
    {"100%_sure", "100_%", true},
    // One character of two, three and four bytes.
    {"Émile", "_mile", true},
    {"Émile", "__mile", false},
    {"a€b", "a_b", true},
    {"a😀b", "a_b", true},
    {"a😀b", "a__b", false},
    {"Émile", "%mile", true},
    {"Émile", "É%", true},
    {"ééé", "%__", true},
    {"é", "%__", false},
    // Bytes that are not UTF-8 count one by one.
    {"a\x80\x80", "a__", true},
    {"\xC3", "_", true},
};

TEST(FilesLike, PercentIsAnyRunUnderscoreOneCharacterTheRestExact) {
    for (const LikeCase& like : theLikeCases) {
        EXPECT_EQ(Kov::likeMatches(like.text, like.pattern), like.matches)
            << "\"" << like.text << "\" like \"" << like.pattern << "\"";
    }
}

}  // namespace

// The article before a word a message names: by the sound the word begins
// with, as far as its first letters tell.
#include "core/foundation/EnglishArticle.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EnglishArticleTest, GoesByTheSoundTheWordBeginsWith) {
    const struct {
        const char* word;
        const char* article;
    } cases[] = {
        {"int", "an"},        {"unsigned int", "an"}, {"Order", "an"},   {"Item", "an"},
        {"Archive", "an"},    {"Eagle", "an"},         {"String(10)", "a"}, {"bool", "a"},
        {"Timestamp", "a"},   {"column", "a"},         {"User", "a"},      {"Unit", "a"},
        {"unique", "a"},      {"Usual", "a"},          {"Europe", "a"},    {"one-end", "a"},
        {"hour", "an"},       {"Honest", "an"},        {"house", "a"},
        {"", "a"},
    };
    for (const auto& each : cases) {
        EXPECT_STREQ(Kov::englishArticle(each.word), each.article) << each.word;
    }
}

}  // namespace

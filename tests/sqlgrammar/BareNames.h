// BareNames.h: whether names stand unquoted in SQL texts.
//
// A driver writes a name that its database reserves in the database's
// quotes ([Order], "ORDER"); the tests check that none of a model's
// reserved names is left bare in the texts a driver sent.  A name counts
// as bare when it stands, spelled exactly as given, as a word outside the
// texts' literals ('...') and quoted names ([...] and "..."), a word being
// a run of the characters a name or a variable is made of (letters,
// digits, '_', '$', '#', and '@' and ':' before a variable).
//
// Thread-safety: pure functions.
#ifndef KOV_TESTS_SQLGRAMMAR_BARE_NAMES_H
#define KOV_TESTS_SQLGRAMMAR_BARE_NAMES_H

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace sqlgrammar {

// The words of aText outside its literals and quoted names, in order.
std::vector<std::string> bareWords(const std::string& aText);

// For each text in which one of someNames stands bare: the name and the
// text ("Order unquoted in:\n<text>\n"); empty when there is none.
std::string bareNames(const std::vector<std::string>& someTexts,
                      const std::set<std::string>& someNames);

// aText with every bare word that is one of someNames put between
// anOpen and aClose ("[Raw]").
std::string quotedBare(const std::string& aText, const std::set<std::string>& someNames,
                       const std::string& anOpen, const std::string& aClose);

// Success when no name of someNames stands bare in any of someTexts.
::testing::AssertionResult quotedEverywhere(const std::vector<std::string>& someTexts,
                                            const std::set<std::string>& someNames);

}  // namespace sqlgrammar

#endif

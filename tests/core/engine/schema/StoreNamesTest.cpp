// StoreNames::meetings files the names by the sets they share instead of
// comparing every pair: over seeded random designs, named from a few
// words in every letter case and from the stores' own names, so that many
// of their names meet, it finds exactly the meetings of the comparison of
// every pair, in the same order.  A failing seed replays from its number.
#include <db/StoreNames.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using Kov::StoreNames;

// Words that meet one another once composed: a class Car_C and the view
// of Car, a class T_kovn and the copy of T, an attribute Ab_p and the
// parameter of Ab, a role and an association that make a column of
// another's name.
const char* const theWords[] = {"Car", "car",    "Car_C", "T",   "T_kovn", "t_KOVO", "Ab",
                                "ab_p", "Ab_P",  "x",     "X_y", "y",      "Y",      "kovmodel",
                                "Oid",  "T_pk",  "Car1",  "A",   "a_B",    "B"};

class RandomDesign {
public:
    explicit RandomDesign(unsigned aSeed) : myRandom(aSeed) {}

    StoreNames::Design make() {
        StoreNames::Design design;
        design.records = below(2) == 0;
        if (below(2) == 0) design.model = word();
        const int classes = 1 + below(6);
        for (int c = 0; c < classes; ++c) {
            StoreNames::Class klass;
            klass.name = word();
            klass.concrete = below(4) != 0;
            klass.hasSubclasses = below(3) == 0;
            klass.declaredIndices = below(3);
            const int members = below(5);
            for (int m = 0; m < members; ++m) {
                const bool oneEnd = below(3) == 0;
                klass.members.push_back({word(), oneEnd ? word() : Kov::String(), "a member",
                                         below(2) == 0 ? klass.name : Kov::String(word())});
            }
            design.classes.push_back(klass);
        }
        const int links = below(3);
        for (int l = 0; l < links; ++l) {
            design.linkTables.push_back({word(), {{word(), word()}, {word(), word()}}});
        }
        return design;
    }

private:
    int below(int aBound) { return std::uniform_int_distribution<int>(0, aBound - 1)(myRandom); }
    Kov::String word() {
        return theWords[below(static_cast<int>(sizeof theWords / sizeof *theWords))];
    }

    std::mt19937 myRandom;
};

// The meetings as the comparison of every pair finds them.
std::vector<StoreNames::Meeting> everyPair(const std::vector<StoreNames::Name>& someNames,
                                           bool anAlike) {
    std::vector<StoreNames::Meeting> found;
    for (size_t second = 0; second < someNames.size(); ++second) {
        for (size_t first = 0; first < second; ++first) {
            const StoreNames::Name& a = someNames[first];
            const StoreNames::Name& b = someNames[second];
            if (a.name.toUpper() != b.name.toUpper()) continue;
            bool sameParts = a.kind == b.kind && a.parts.size() == b.parts.size();
            for (size_t i = 0; sameParts && i < a.parts.size(); ++i) {
                sameParts = a.parts[i].toUpper() == b.parts[i].toUpper();
            }
            if (!anAlike && sameParts) continue;
            std::vector<Kov::String> spaces;
            for (const Kov::String& space : a.spaces) {
                if (std::find(b.spaces.begin(), b.spaces.end(), space) != b.spaces.end()) {
                    spaces.push_back(space);
                }
            }
            if (a.parameter != b.parameter && a.package.size() > 0 && a.package == b.package) {
                spaces.push_back(a.package);
            }
            if (spaces.empty()) continue;
            found.push_back({static_cast<int>(first), static_cast<int>(second), spaces});
        }
    }
    return found;
}

std::string shown(const std::vector<StoreNames::Name>& someNames,
                  const std::vector<StoreNames::Meeting>& someMeetings) {
    std::string text;
    for (const StoreNames::Meeting& meeting : someMeetings) {
        text += std::string(StoreNames::sentence(someNames, meeting)) + "\n";
    }
    return text;
}

TEST(StoreNamesTest, MeetingsAreThoseOfComparingEveryPair) {
    int meetings = 0;
    for (unsigned seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::vector<StoreNames::Name> names = StoreNames::names(RandomDesign(seed).make());
        for (bool alike : {false, true}) {
            const std::vector<StoreNames::Meeting> expected = everyPair(names, alike);
            ASSERT_EQ(shown(names, StoreNames::meetings(names, alike)), shown(names, expected));
            meetings += static_cast<int>(expected.size());
        }
    }
    // The words make designs whose names meet.
    EXPECT_GT(meetings, 150);
}

}  // namespace

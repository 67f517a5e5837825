// One-to-one links in every store: each change is made on objects read
// from the store (and once on a new one), committed, and read back by a model
// opened afresh from both ends and through conditions on either end, so
// that a link kept at one end only, a former partner that still names the
// object, or a survivor that still names a removed partner all show.
#include "OfficeModel.h"
#include "StoreTest.h"

#include <functional>
#include <string>

namespace conformance {
namespace {

// The objects of an opened office, found by name; a removed one is null.
struct Staff {
    Office* office;
    Pointer<Clerk> ann;
    Pointer<Clerk> bob;
    Pointer<Desk> d1;
    Pointer<Desk> d2;
};

std::string nameOf(Clerk* aClerk) { return aClerk == nullptr ? "-" : text(aClerk->getName()); }
std::string nameOf(Desk* aDesk) { return aDesk == nullptr ? "-" : text(aDesk->getLabel()); }

// Per clerk "name->its desk (the desks whose occupant condition names
// it)", then the clerks whose desk condition finds none; the same for the
// desks.
std::string seatingOf(Office& anOffice) {
    Class* clerks = anOffice.getClerkClass();
    Class* desks = anOffice.getDeskClass();
    std::string account;
    Selection allClerks(clerks);
    allClerks.orderBy(allClerks["Name"], true);
    while (allClerks.next()) {
        Pointer<Clerk> clerk(static_cast<Clerk*>(allClerks.value()));
        account += nameOf(clerk) + "->" + nameOf(clerk->getdesk()) + " (" +
                   namesWhere(desks, "Seating", "occupant", clerk, "Label") + "); ";
    }
    account += "no desk: " + namesWhere(clerks, "Seating", "desk", nullptr, "Name") + "; ";
    Selection allDesks(desks);
    allDesks.orderBy(allDesks["Label"], true);
    while (allDesks.next()) {
        Pointer<Desk> desk(static_cast<Desk*>(allDesks.value()));
        account += nameOf(desk) + "->" + nameOf(desk->getoccupant()) + " (" +
                   namesWhere(clerks, "Seating", "desk", desk, "Name") + "); ";
    }
    return account + "no occupant: " +
           namesWhere(desks, "Seating", "occupant", nullptr, "Label") + "; ";
}

class StoreOneToOneTest : public StoreTest {
protected:
    void fillOffice() {
        Office office;
        open(office);
        office.startTransaction();
        for (const char* name : {"Ann", "Bob"}) {
            make<Clerk>(office.getClerkClass())->setName(name);
        }
        for (const char* label : {"D1", "D2"}) {
            make<Desk>(office.getDeskClass())->setLabel(label);
        }
        office.commit();
        office.close();
    }

    // The objects of anOffice, read from the store.
    static Staff read(Office& anOffice) {
        return Staff{&anOffice, findNamed<Clerk>(anOffice.getClerkClass(), "Name", "Ann"),
                     findNamed<Clerk>(anOffice.getClerkClass(), "Name", "Bob"),
                     findNamed<Desk>(anOffice.getDeskClass(), "Label", "D1"),
                     findNamed<Desk>(anOffice.getDeskClass(), "Label", "D2")};
    }

    // The objects of anOffice, read from the store with whom each names.
    static Staff readLinked(Office& anOffice) {
        Staff staff = read(anOffice);
        staff.ann->getdesk();
        staff.bob->getdesk();
        staff.d1->getoccupant();
        staff.d2->getoccupant();
        return staff;
    }

    // Opens the office afresh, makes aChange on the objects read from the
    // store in one transaction and commits it.
    void change(const std::function<void(Staff&)>& aChange) { changeStored(&read, aChange); }

    std::string readSeating() const { return readFresh(&seatingOf); }
};

TEST_P(StoreOneToOneTest, EachChangeReadsTheSameFromBothEndsAndThroughConditions) {
    fillOffice();
    ASSERT_EQ(readSeating(),
              "Ann->- (); Bob->- (); no desk: Ann Bob; "
              "D1->- (); D2->- (); no occupant: D1 D2; ");
    const struct {
        const char* what;
        std::function<void(Staff&)> change;
        const char* seating;
    } steps[] = {
        {"link Ann to D1", [](Staff& s) { s.ann->setdesk(s.d1); },
         "Ann->D1 (D1); Bob->- (); no desk: Bob; D1->Ann (Ann); D2->- (); no occupant: D2; "},
        {"relink Ann to a third object", [](Staff& s) { s.ann->setdesk(s.d2); },
         "Ann->D2 (D2); Bob->- (); no desk: Bob; D1->- (); D2->Ann (Ann); no occupant: D1; "},
        {"relink from the desk's end", [](Staff& s) { s.d2->setoccupant(s.bob); },
         "Ann->- (); Bob->D2 (D2); no desk: Ann; D1->- (); D2->Bob (Bob); no occupant: D1; "},
        {"unlink", [](Staff& s) { s.bob->setdesk(nullptr); },
         "Ann->- (); Bob->- (); no desk: Ann Bob; D1->- (); D2->- (); no occupant: D1 D2; "},
        {"link from the desk's end", [](Staff& s) { s.d1->setoccupant(s.ann); },
         "Ann->D1 (D1); Bob->- (); no desk: Bob; D1->Ann (Ann); D2->- (); no occupant: D2; "},
        {"remove the desk", [](Staff& s) { s.d1->remove(); },
         "Ann->- (); Bob->- (); no desk: Ann Bob; D2->- (); no occupant: D2; "},
        {"link Bob to D2", [](Staff& s) { s.bob->setdesk(s.d2); },
         "Ann->- (); Bob->D2 (D2); no desk: Ann; D2->Bob (Bob); no occupant: ; "},
        {"a new desk takes Bob from his desk",
         [](Staff& s) {
             Desk* d3 = make<Desk>(s.office->getDeskClass());
             d3->setLabel("D3");
             d3->setoccupant(s.bob);
         },
         "Ann->- (); Bob->D3 (D3); no desk: Ann; D2->- (); D3->Bob (Bob); no occupant: D2; "},
        {"remove the clerk", [](Staff& s) { s.bob->remove(); },
         "Ann->- (); no desk: Ann; D2->- (); D3->- (); no occupant: D2 D3; "},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        change(step.change);
        EXPECT_EQ(readSeating(), step.seating);
    }
}

// Two programs on one link: the second program reads the objects (and
// with them whom each names), the first then commits a change of the link,
// and the second makes its own change from what it read.  From either end,
// linking or unlinking, the second program's commit is refused and nothing
// of it stays: the store holds what the first program made.  Each case
// starts where the one before it left the store.
TEST_P(StoreOneToOneTest, AChangeFromObjectsAnotherProgramRelinkedMeanwhileIsRefused) {
    fillOffice();
    const struct {
        const char* what;
        std::function<void(Staff&)> first;
        std::function<void(Staff&)> second;
        const char* seating;
    } cases[] = {
        {"link from the clerk's end", [](Staff& s) { s.ann->setdesk(s.d1); },
         [](Staff& s) { s.bob->setdesk(s.d1); },
         "Ann->D1 (D1); Bob->- (); no desk: Bob; D1->Ann (Ann); D2->- (); no occupant: D2; "},
        {"link from the desk's end", [](Staff& s) { s.bob->setdesk(s.d2); },
         [](Staff& s) { s.d2->setoccupant(s.ann); },
         "Ann->D1 (D1); Bob->D2 (D2); no desk: ; D1->Ann (Ann); D2->Bob (Bob); no occupant: ; "},
        {"unlink from the clerk's end", [](Staff& s) { s.d1->setoccupant(s.bob); },
         [](Staff& s) { s.ann->setdesk(nullptr); },
         "Ann->- (); Bob->D1 (D1); no desk: Ann; D1->Bob (Bob); D2->- (); no occupant: D2; "},
        {"unlink from the desk's end", [](Staff& s) { s.ann->setdesk(s.d1); },
         [](Staff& s) { s.d1->setoccupant(nullptr); },
         "Ann->D1 (D1); Bob->- (); no desk: Bob; D1->Ann (Ann); D2->- (); no occupant: D2; "},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        Office second;
        open(second);
        Staff staff = readLinked(second);
        change(each.first);
        second.startTransaction();
        each.second(staff);
        try {
            second.commit();
            ADD_FAILURE() << "a change from objects read before another program's link was "
                             "committed";
        } catch (const Kov::Exception& e) {
            EXPECT_STREQ(e.getCode(), "COMFAIL");
            EXPECT_EQ(std::string(e.getMessage()).rfind(backend().messagePrefix, 0), 0u)
                << e.getMessage();
        }
        staff = Staff{};
        second.close();
        EXPECT_EQ(readSeating(), each.seating);
    }
}

// Two programs on one link, the second reading again before it changes the
// link.  The second program reads the objects and whom each names; the
// first then changes the link and commits; the second ends its reading with
// a commit of its own, reads some of the objects again (by refresh, or
// through a selection that meets them in its cache) and changes the link
// from what it holds now.  Every object read again names the partner the
// store holds, and so does that partner's end (marked, it asks the store);
// the change then takes the desk from its stored occupant, and the store
// holds the link the same from both ends.  A change written through an
// object that was not read again (a partner whose end was only marked) may
// be refused by a store that checks the version this program read; after
// what the refusal advises (every object read again) the change is made
// again and stored.  Each case starts from the same store.
TEST_P(StoreOneToOneTest, AChangeAfterReadingAgainTakesTheLinkFromItsStoredPartner) {
    fillOffice();
    const char* const bobHasD1 =
        "Ann->- (); Bob->D1 (D1); no desk: Ann; D1->Bob (Bob); D2->- (); no occupant: D2; ";
    const auto annTakesD1 = [](Staff& s) { s.ann->setdesk(s.d1); };
    const auto bobTakesD1 = [](Staff& s) { s.bob->setdesk(s.d1); };
    const auto d1GoesToBob = [](Staff& s) { s.d1->setoccupant(s.bob); };
    const auto refreshD1 = [](Staff& s) { s.d1->refresh(); };
    const auto refreshD1AndAnn = [](Staff& s) {
        s.d1->refresh();
        s.ann->refresh();
    };
    const struct {
        const char* what;
        // The link the store holds when the second program reads.
        std::function<void(Staff&)> start;
        // The first program's change.
        std::function<void(Staff&)> first;
        // What the second program reads again.
        std::function<void(Staff&)> reread;
        // Whom Ann and D1 name in the second program after that (null:
        // not looked at).
        const char* annsDesk;
        const char* d1sOccupant;
        // The second program's change, and the seating the store then
        // holds.
        std::function<void(Staff&)> second;
        const char* seating;
    } cases[] = {
        {"both refreshed, the desk given from its own end", nullptr, annTakesD1,
         refreshD1AndAnn, "D1", "Ann", d1GoesToBob, bobHasD1},
        {"both refreshed, the desk given from the clerk's end", nullptr, annTakesD1,
         refreshD1AndAnn, "D1", "Ann", bobTakesD1, bobHasD1},
        {"only the desk refreshed", nullptr, [](Staff& s) { s.d1->setoccupant(s.ann); },
         refreshD1, "D1", "Ann", bobTakesD1, bobHasD1},
        {"only the clerk refreshed", nullptr, annTakesD1, [](Staff& s) { s.ann->refresh(); },
         "D1", "Ann", d1GoesToBob, bobHasD1},
        {"the desk selected again", nullptr, annTakesD1,
         [](Staff& s) { findNamed<Desk>(s.office->getDeskClass(), "Label", "D1"); }, "D1", "Ann",
         bobTakesD1, bobHasD1},
        {"the clerk selected again", nullptr, annTakesD1,
         [](Staff& s) { findNamed<Clerk>(s.office->getClerkClass(), "Name", "Ann"); }, "D1",
         "Ann", d1GoesToBob, bobHasD1},
        {"a desk moved to another clerk, its former clerk given another desk", annTakesD1,
         d1GoesToBob, refreshD1, "-", "Bob", [](Staff& s) { s.ann->setdesk(s.d2); },
         "Ann->D2 (D2); Bob->D1 (D1); no desk: ; D1->Bob (Bob); D2->Ann (Ann); no occupant: ; "},
        {"a desk unlinked meanwhile given to another clerk", annTakesD1,
         [](Staff& s) { s.d1->setoccupant(nullptr); }, refreshD1, "-", "-", bobTakesD1,
         bobHasD1},
        // Only another desk is read again: Ann still names D1, which the
        // store gave to Bob.  Taking Ann's link back must leave Bob's.
        {"a desk moved to another clerk, its former clerk let go from what it read",
         annTakesD1, d1GoesToBob, [](Staff& s) { s.d2->refresh(); }, nullptr, nullptr,
         [](Staff& s) { s.ann->setdesk(nullptr); }, bobHasD1},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        change([](Staff& s) {
            s.ann->setdesk(nullptr);
            s.bob->setdesk(nullptr);
        });
        if (each.start) change(each.start);
        Office second;
        open(second);
        Staff staff = readLinked(second);
        change(each.first);
        // The second program's reading ends with its own commit.
        second.startTransaction();
        second.commit();
        each.reread(staff);
        if (each.annsDesk != nullptr) {
            EXPECT_EQ(nameOf(staff.ann->getdesk()), each.annsDesk);
            EXPECT_EQ(nameOf(staff.d1->getoccupant()), each.d1sOccupant);
        }
        second.startTransaction();
        each.second(staff);
        try {
            second.commit();
        } catch (const Kov::Exception& e) {
            EXPECT_STREQ(e.getCode(), "COMFAIL") << e.getMessage();
            for (Instance* object : {(Instance*)staff.ann, (Instance*)staff.bob,
                                     (Instance*)staff.d1, (Instance*)staff.d2}) {
                object->refresh();
            }
            second.startTransaction();
            each.second(staff);
            EXPECT_NO_THROW(second.commit());
        }
        staff = Staff{};
        second.close();
        EXPECT_EQ(readSeating(), each.seating);
    }
}

KOV_ON_EVERY_STORE(StoreOneToOneTest);

}  // namespace
}  // namespace conformance

// Selections on the scripted backend: the texts a cursor runs, how rows
// become instances, and what a failure raises.
#include "OraTestSupport.h"

#include "tests/core/engine/EngineTestSupport.h"

#include <drivers/oracle/OraSelection.h>
#include <drivers/oracle/OraTranslator.h>

#include <db/AssociatedClass.h>
#include <db/DBDriverSelection.h>
#include <db/Listener.h>
#include <db/Selection.h>
#include <db/SelectionDefinition.h>

namespace oratest {
namespace {

using Archive::Desk;
using Archive::Letter;

// Fixture for the selection tests: it opens the driver on the scripted backend and clears the
// trace, so each test sees only the texts its own steps send.
class OraSelectionTest : public OraFixture {
protected:
    OraSelectionTest() {
        openDriver();
        clearTrace();
    }

    // A cursor over aClass for aSelection, with its definition kept.
    std::unique_ptr<DBDriverSelection> cursor(Selection& aSelection, Class* aClass) {
        // The definition is built from the snapshot's pointer, so both are kept in members and
        // stay alive while the cursor made from them is used.
        snapshot = std::make_unique<AssociatedClass>(aSelection);
        definition.reset(driver.defineSelection(snapshot.get()));
        // fetch hands back a raw cursor; wrapping it here makes the caller own it and delete it
        // when the pointer goes.
        return std::unique_ptr<DBDriverSelection>(driver.fetch(aClass, definition.get()));
    }

    // The four values follow the cursor's column list: object id, version, Room, then
    // Clerk_Seating fixed at 0. A null room gives a NULL value, which the first test reads back as
    // an empty string.
    static StreamRow deskRow(unsigned long anID, unsigned long aVersion, const char* aRoom) {
        return {integerValue(static_cast<long long>(anID)), integerValue(static_cast<long long>(aVersion)),
                aRoom == nullptr ? nullValue() : textValue(aRoom), integerValue(0)};
    }

    std::unique_ptr<AssociatedClass> snapshot;
    std::unique_ptr<SelectionDefinition> definition;
};

TEST_F(OraSelectionTest, RowsBecomeInstancesOfTheCursorsClassInTheCache) {
    // Rows are scripted against a fragment of the text, so any statement holding "FROM Desk t" is
    // answered with these two rows.
    backend.rows("FROM Desk t", {deskRow(500, 2, "North"), deskRow(501, 1, nullptr)});
    Selection desks(model.desk);
    // The apostrophe in the value checks that the text doubles it: the expected WHERE clause below
    // reads 'it''s'.
    desks.where(desks["Room"] == String("it's"));
    auto rows = cursor(desks, model.desk);
    // Before the first next() the cursor holds no instance.
    EXPECT_EQ(rows->value(), nullptr);
    ASSERT_TRUE(rows->next());
    auto* first = static_cast<Desk*>(rows->value());
    EXPECT_EQ(first->getObjectID(), 500u);
    EXPECT_EQ(first->getVersion(), 2u);
    EXPECT_EQ(first->room, "North");
    // The row was stored in the model's cache under its id, and the cache hands back the same
    // object the cursor gave out.
    EXPECT_EQ(model.get(500), first);
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(static_cast<Desk*>(rows->value())->room, "") << "NULL reads as empty";
    // Past the last row the value is null again, and a further next() stays false instead of
    // restarting.
    EXPECT_FALSE(rows->next());
    EXPECT_EQ(rows->value(), nullptr);
    EXPECT_FALSE(rows->next());
    EXPECT_EQ(backend.texts(), (std::vector<std::string>{
        "SELECT t.KovObjectID, t.KovVersion, t.Room, t.Clerk_Seating  FROM Desk t WHERE t.Room = "
        "'it''s' "}));
    EXPECT_TRUE(traced().empty()) << "selection texts are not traced";
}

TEST_F(OraSelectionTest, ACachedInstanceIsRefreshedUnlessItIsInATransaction) {
    // Counts change events, so the test can tell a refresh that changed values from one that did
    // not.
    struct Recorder : Listener {
        void instanceChanged(const InstanceEvent&) override { ++changed; }
        int changed = 0;
    } listener;
    model.desk->addListener(&listener);
    model.startTransaction();
    auto* desk = static_cast<Desk*>(model.desk->newInstance());
    desk->room = "Mine";
    model.commit();
    const unsigned long id = desk->getObjectID();
    // Holding a pointer keeps the committed desk in the cache, so the cursor finds it by id rather
    // than making a new one.
    Pointer<Instance> keep(desk);

    backend.rows("FROM Desk t", {deskRow(id, desk->getVersion(), "Same")}, 1);
    Selection all(model.desk);
    auto rows = cursor(all, model.desk);
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(rows->value(), desk);
    EXPECT_EQ(desk->room, "Same");
    // Room still takes the row's value, but with an equal version no change event fires.
    EXPECT_EQ(listener.changed, 0) << "the same version fires nothing";

    // A higher version counts as a change by another program: the values are read in and exactly
    // one event fires.
    backend.rows("FROM Desk t", {deskRow(id, desk->getVersion() + 1, "Theirs")}, 1);
    rows = cursor(all, model.desk);
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(desk->room, "Theirs");
    EXPECT_EQ(listener.changed, 1);

    model.startTransaction();
    desk->change();
    desk->room = "Uncommitted";
    // The first row's version is ahead by 5 and would normally win. The second row, with another
    // id, checks that the skipped row's columns were still read, so the stream stays aligned.
    backend.rows("FROM Desk t", {deskRow(id, desk->getVersion() + 5, "Other"), deskRow(id + 1000, 1, "Next")}, 1);
    rows = cursor(all, model.desk);
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(desk->room, "Uncommitted") << "an object in a transaction keeps its values";
    EXPECT_EQ(listener.changed, 1);
    ASSERT_TRUE(rows->next()) << "the row was read past, so the next one is in step";
    EXPECT_EQ(rows->value()->getObjectID(), id + 1000);
    model.rollback();
    model.desk->removeListener(&listener);
}

// Sixty rows span three groups of twenty-five (25, 25 and 10). The ten values follow Letter's
// columns: id, version, Title, Notes, Pages, Filed, Scan, Keeper_Custody, Sender, Essay, with
// Notes, Scan and Essay as LOBs.
TEST_F(OraSelectionTest, EveryRowGetsTheLobsOfItsOwnRowAcrossGroupsOfTwentyFive) {
    std::vector<StreamRow> rows;
    for (int i = 1; i <= 60; ++i) {
        std::string n = std::to_string(i);
        rows.push_back({integerValue(1000 + i), integerValue(1), textValue("T" + n),
                        lobValue("notes " + n), integerValue(i), textValue("01-01-2020 00:00:00"),
                        lobValue("scan " + n), integerValue(0), textValue("S" + n),
                        lobValue("essay " + n)});
    }
    backend.rows("FROM Letter t", rows);
    Selection letters(model.letter);
    auto cursorRows = cursor(letters, model.letter);
    int seen = 0;
    while (cursorRows->next()) {
        ++seen;
        auto* letter = static_cast<Letter*>(cursorRows->value());
        std::string n = std::to_string(seen);
        EXPECT_EQ(letter->notes, ("notes " + n).c_str());
        EXPECT_EQ(letter->essay, ("essay " + n).c_str());
        EXPECT_EQ(letter->scan, Blob(("scan " + n).data(), static_cast<int>(("scan " + n).size())));
        // Pages carries the row number, which confirms the rows arrive in order as well as with
        // their own LOBs.
        EXPECT_EQ(letter->pages, seen);
    }
    EXPECT_EQ(seen, 60);
}

// A translator that joins tables in FROM (the generic one writes EXISTS
// subqueries and joins none) makes the cursor select each object once:
// the condition moves into a subquery under the alias d, values keep their
// text, and the order follows the subquery.
TEST_F(OraSelectionTest, AJoinedConditionMovesIntoASubqueryWithTheOrderAfterIt) {
    // Sets the definition's fields directly, so the text under test does not depend on what a
    // translator would write.
    struct JoinedDefinition : OraSelectionDefinition {
        explicit JoinedDefinition(AssociatedClass* anAssociated)
            : OraSelectionDefinition(anAssociated) {
            myJoined = true;
            myFrom = ", Topic a0";
            // The t inside the quoted literal 'at t.x' must stay as it is, while the column
            // reference t.Room becomes d.Room in the subquery.
            myWhere = " WHERE t.Room = 'at t.x' AND a0.Name = t.Room";
            // The trailing comma and space are dropped in the final text, which ends with "DESC ".
            myOrderBy = "ORDER BY t.Room DESC, ";
        }
    };
    Selection desks(model.desk);
    AssociatedClass associated(desks);
    JoinedDefinition joined(&associated);
    // oraSelectText builds the statement without running it, so no rows are scripted here.
    EXPECT_EQ(std::string(oraSelectText(model.desk, &joined)),
              "SELECT t.KovObjectID, t.KovVersion, t.Room, t.Clerk_Seating  FROM Desk t WHERE "
              "t.KovObjectID IN (SELECT d.KovObjectID FROM Desk d, Topic a0 WHERE d.Room = 'at "
              "t.x' AND a0.Name = d.Room) ORDER BY t.Room DESC ");
}

// With no rows scripted for the text, the backend answers with an empty stream.
TEST_F(OraSelectionTest, AnEmptyTableGivesNoRow) {
    Selection desks(model.desk);
    auto rows = cursor(desks, model.desk);
    EXPECT_FALSE(rows->next());
    EXPECT_EQ(rows->value(), nullptr);
}

TEST_F(OraSelectionTest, FailuresRaiseSelfailWithTheStreamText) {
    // The statement fails when the cursor is opened, so the raise comes from cursor() itself,
    // still with the context "Selection::next".
    backend.fails("FROM Desk t", 942, "ORA-00942: table or view does not exist", 1);
    Selection desks(model.desk);
    kovtest::Raised raised = kovtest::expectThrown([&] { cursor(desks, model.desk); }, "SELFAIL");
    EXPECT_EQ(raised.context, "Selection::next");
    EXPECT_EQ(raised.message, "Ora[942]: ORA-00942: table or view does not exist");

    // A text in the id column cannot be read as a number. Only the "Ora[32102]: " prefix of the
    // message is checked.
    backend.rows("FROM Desk t", {{textValue("not an id")}}, 1);
    auto rows = cursor(desks, model.desk);
    raised = kovtest::expectThrown([&] { rows->next(); }, "SELFAIL");
    EXPECT_EQ(raised.message.rfind("Ora[32102]: ", 0), 0u) << raised.message;
    EXPECT_EQ(backend.openStatements, 0) << "the failed cursor closed its stream";
    EXPECT_FALSE(rows->next());

    {
        // This log installs a handler that returns instead of throwing, so the failures below end
        // the cursor rather than propagate.
        kovtest::RaisedLog returning(true);
        backend.fails("FROM Desk t", 942, "ORA-00942: table or view does not exist", 1);
        auto closed = cursor(desks, model.desk);
        EXPECT_FALSE(closed->next()) << "with a returning handler the cursor is at its end";
        EXPECT_EQ(returning.codes(), (std::vector<std::string>{"SELFAIL"}));

        // So is one whose row cannot be read: it hands out neither the row
        // before again nor a later one.
        backend.rows("FROM Desk t",
                     {deskRow(500, 1, "North"), {textValue("not an id")}, deskRow(502, 1, "South")},
                     1);
        // The first row reads, the second fails, and the third is never read, so 502 never enters
        // the cache.
        auto broken = cursor(desks, model.desk);
        ASSERT_TRUE(broken->next());
        EXPECT_FALSE(broken->next());
        EXPECT_EQ(broken->value(), nullptr);
        EXPECT_EQ(backend.openStatements, 0) << "the failed cursor closed its stream";
        EXPECT_FALSE(broken->next());
        EXPECT_EQ(model.get(502), nullptr);
        EXPECT_EQ(returning.codes(), (std::vector<std::string>{"SELFAIL", "SELFAIL"}));
    }
}

// A row that cannot be read whole (a text where the clerk's id belongs,
// after the version and the room were read) leaves the cached object
// exactly as it was, whether a cursor or a refresh read it: holding the
// row's version with some of its own older values, its next change would
// pass the version check and write those values over what another program
// stored.
TEST_F(OraSelectionTest, ARowReadOnlyInPartLeavesTheCachedObjectAsItWas) {
    // The committed desk holds room "Mine" and clerk 7; these are the values each partial read
    // must leave untouched.
    model.startTransaction();
    Pointer<Desk> desk(static_cast<Desk*>(model.desk->newInstance()));
    desk->room = "Mine";
    desk->clerk.setObjectID(7);
    model.commit();
    const unsigned long id = desk->getObjectID();
    const unsigned long version = desk->getVersion();
    // One version ahead, so a complete read would count as a newer row and overwrite the desk.
    const long long theirs = static_cast<long long>(version) + 1;
    Selection all(model.desk);
    struct Case {
        const char* label;
        std::function<void()> read;
    };
    const std::vector<Case> cases = {
        {"a cursor",
         [&] {
             // The version and room are valid, but the fourth value, a text where the clerk id
             // belongs, makes the row fail after those two were read.
             backend.rows("FROM Desk t",
                          {{integerValue(static_cast<long long>(id)), integerValue(theirs),
                            textValue("Theirs"), textValue("no id")}},
                          1);
             auto rows = cursor(all, model.desk);
             kovtest::expectThrown([&] { rows->next(); }, "SELFAIL");
             EXPECT_EQ(rows->value(), nullptr);
         }},
        {"a refresh",
         [&] {
             backend.outputs("Desk_pkg.refresh",
                             {integerValue(1), integerValue(theirs), textValue("Theirs"),
                              textValue("no id")},
                             1);
             // The refresh reports no change, and the driver's status is neither changed nor
             // removed.
             EXPECT_FALSE(driver.refresh(desk.getInstance()));
             EXPECT_EQ(driver.getStatus(), DBDriver::StatusNone) << "neither changed nor gone";
         }},
    };
    // Both readers run against the same desk in turn; the checks after each prove nothing was half
    // applied.
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        each.read();
        EXPECT_EQ(desk->getVersion(), version);
        EXPECT_EQ(desk->room, "Mine");
        EXPECT_EQ(desk->clerk.getObjectID(), 7u);
        EXPECT_FALSE(desk->isRemoved());
    }
}

// Ids are unique in a store: a Desk row under the id of a stored Topic is
// damage.  The cursor refuses it naming the id and both classes, never
// reads the row into the Topic nor hands it out as a Desk, and ends
// (also when an installed handler returns).
TEST_F(OraSelectionTest, ARowWhoseIdAnotherClassHoldsIsRefusedAsDamage) {
    model.startTransaction();
    Pointer<Instance> topic(model.topic->newInstance());
    static_cast<Archive::Topic*>(topic.getInstance())->name = "Kept";
    model.commit();
    const unsigned long id = topic->getObjectID();
    const unsigned long version = topic->getVersion();
    // The expected message names the id, the cursor's class and the class that holds the id.
    const std::string refusal = "ORACLE DRIVER: The store is damaged: the object id " +
                                std::to_string(id) +
                                " is held by the classes Desk and Topic; the selection of Desk "
                                "is refused";
    Selection desks(model.desk);
    // The same refusal is checked with the default handler, which throws, and with one that
    // returns.
    for (const bool returning : {false, true}) {
        SCOPED_TRACE(returning ? "a returning handler" : "the default handler");
        backend.rows("FROM Desk t", {deskRow(id, version + 3, "Forged"), deskRow(id + 1000, 1, "Next")},
                     1);
        auto rows = cursor(desks, model.desk);
        // The log is made after the cursor is opened, so it records only the raise from next().
        kovtest::RaisedLog log(returning);
        if (returning) {
            EXPECT_FALSE(rows->next());
        } else {
            EXPECT_THROW(rows->next(), Kov::Exception);
        }
        ASSERT_EQ(log.raised.size(), 1u);
        EXPECT_EQ(log.raised[0].code, "SELFAIL");
        EXPECT_EQ(log.raised[0].context, "Selection::next");
        EXPECT_EQ(log.raised[0].message, refusal);
        EXPECT_EQ(rows->value(), nullptr);
        // The cache still maps the id to the topic, with its name and version as committed.
        EXPECT_EQ(model.get(id), topic.getInstance());
        EXPECT_EQ(static_cast<Archive::Topic*>(topic.getInstance())->name, "Kept");
        EXPECT_EQ(topic->getVersion(), version);
        EXPECT_EQ(backend.openStatements, 0) << "the refused cursor closed its stream";
        EXPECT_FALSE(rows->next());
        // The row after the refused one was never read, so its id is absent from the cache.
        EXPECT_EQ(model.get(id + 1000), nullptr);
    }
}

TEST_F(OraSelectionTest, NamesThatAreNoIdentifiersNeverReachTheText) {
    Selection desks(model.desk);
    // The bracketed name holds SQL text. Building the definition must refuse it before any
    // statement runs.
    desks.where(desks["Room = 'x' OR 1"] == String("y"));
    kovtest::Raised raised = kovtest::expectThrown(
        [&] {
            snapshot = std::make_unique<AssociatedClass>(desks);
            definition.reset(driver.defineSelection(snapshot.get()));
        },
        "SELFAIL");
    EXPECT_NE(raised.message.find("'Room = 'x' OR 1' is no plain SQL name"), std::string::npos)
        << raised.message;
    // Nothing was sent to the backend.
    EXPECT_TRUE(backend.runs.empty());
}

}  // namespace
}  // namespace oratest

// The object and link operations on the scripted backend: the calls, the
// values they carry, the packages' answers and the driver's texts.
#include "OraTestSupport.h"

#include <db/AssociationMembers.h>

#include <functional>
#include <string>
#include <vector>

namespace oratest {
namespace {

using Archive::Clerk;
using Archive::Desk;
using Archive::Letter;
using Archive::Topic;

// Each test gets a driver already opened on the scripted backend, with the statements of the
// opening forgotten, so that the runs, texts and counts a test checks start from its own first
// call.
class OraObjectTest : public OraFixture {
protected:
    // The order matters: opening sends statements of its own, and clearing the trace after it is
    // what lets a test assert exact counts, such as the two runs of an add.
    OraObjectTest() {
        openDriver();
        clearTrace();
    }

    // Builds a Letter of version 1 with the title, pages and filed time set; every member not set
    // here travels with its default, which is why several places of the add's values read NULL
    // unless a test sets them.
    std::unique_ptr<Letter> letter(unsigned long anID) {
        auto made = make<Letter>(model.letter, anID, 1);
        made->title = "A title";
        made->pages = 12;
        // The driver sends this time day first, as '03-02-2001 04:05:06', which the add test
        // checks.
        made->filed = Timestamp(2001, 2, 3, 4, 5, 6);
        return made;
    }

    // Finds the scripted LOB by the name of the variable it was bound to, scanning every LOB the
    // backend recorded; the first with that name wins.
    const ScriptedLob& lob(const char* aVariable) {
        for (auto& each : backend.lobs) {
            if (each->variable == aVariable) return *each;
        }
        // The static empty LOB gives the caller a reference that outlives the call; ADD_FAILURE
        // marks the test failed without stopping it, so the expectations on the empty LOB fail too
        // instead of crashing.
        static ScriptedLob none;
        ADD_FAILURE() << "no LOB bound to " << aVariable;
        return none;
    }
};

// An add runs two statements: the probe for a stored object with the same id, then the package
// call, after which the LOB contents are written in pieces.
TEST_F(OraObjectTest, AddWritesEveryValueThenTheLobContentsInPieces) {
    auto added = letter(40);
    // 12000 characters of notes and 5001 bytes of scan, both past the 5000-unit piece, and a
    // sender with an apostrophe to show how quoted text travels.
    added->notes = std::string(12000, 'n').c_str();
    added->scan.setData(std::string(5001, 'b').data(), 5001);
    added->sender = "O'Brien";
    added->keeper.setObjectID(7);
    ASSERT_TRUE(driver.add(added.get())) << error();
    // First: which class's table holds the id (none here).
    ASSERT_EQ(backend.runs.size(), 2u);
    // rfind with position 0 is a starts-with check: only the opening of the probe, which goes on
    // over every class's table, is compared.
    EXPECT_EQ(backend.runs[0].text.rfind("SELECT 'Clerk' FROM Clerk WHERE KovObjectID = "
                                         ":id0<unsigned,in> UNION ALL SELECT 'Desk' FROM Desk ",
                                         0),
              0u)
        << backend.runs[0].text;
    // Each :idN of the probe is bound to the same id, 40, one per table asked.
    EXPECT_EQ(backend.runs[0].values, std::vector<std::string>(backend.runs[0].values.size(), "40"));
    EXPECT_EQ(backend.runs[1].text.rfind("BEGIN Letter_pkg.add(KovObjectID_p => ", 0), 0u);
    // The package's values in parameter order: id 40, version 1, the title quoted, pages 12, the
    // filed time day first, keeper 7 and the sender as 'O'Brien' with its inner quote shown as it
    // is.
    EXPECT_EQ(backend.runs[1].values,
              (std::vector<std::string>{"40", "1", "'A title'", "NULL", "12",
                                        "'03-02-2001 04:05:06'", "NULL", "7", "'O'Brien'",
                                        "NULL"}));
    // 12000 characters go out as 5000 + 5000 + 2000; the last piece carries only what is left.
    EXPECT_EQ(lob("Notes_v").pieces, (std::vector<std::size_t>{5000, 5000, 2000}));
    EXPECT_EQ(lob("Notes_v").content, std::string(12000, 'n'));
    // 5001 bytes split into a full piece of 5000 and a piece of 1.
    EXPECT_EQ(lob("Scan_v").pieces, (std::vector<std::size_t>{5000, 1}));
    EXPECT_TRUE(lob("Essay_v").pieces.empty()) << "an empty value writes no piece";
    // The trace holds the same two statements as the runs.
    EXPECT_EQ(traced().size(), 2u);
    // Every statement the driver opened, the probe, the call and the LOB streams, was closed
    // again.
    EXPECT_EQ(backend.openStatements, 0);
}

// A new object whose id a stored one holds (a store whose id counter went
// back) is refused, naming the object kept, with the text every store
// gives, and its package is not called.  A class of the model that has no
// table (its upgrade never made one) holds no object: the query is asked
// again without it.
TEST_F(OraObjectTest, ANewObjectWhoseIDAStoredObjectHoldsIsRefused) {
    // The probe is scripted once to answer a row naming Desk, so the id 40 counts as held by a
    // stored Desk.
    auto added = letter(40);
    backend.rows("SELECT 'Clerk' FROM Clerk WHERE KovObjectID", {{textValue("Desk")}}, 1);
    EXPECT_FALSE(driver.add(added.get()));
    EXPECT_EQ(error(),
              "ORACLE DRIVER: the object id 40 of a new Letter is taken: the store holds a Desk 40 "
              "already, which is kept; the transaction will be aborted");
    // The refusal comes before the package: Letter_pkg.add never ran.
    EXPECT_EQ(backend.count("Letter_pkg.add"), 0);

    // Clearing the runs lets the second attempt's probes be counted alone.
    backend.runs.clear();
    // The probe that asks the Desk table fails once with ORA-00942, and the scripted failure of
    // select 1 from Desk makes Desk count as a class without a table.
    backend.fails("UNION ALL SELECT 'Desk' FROM Desk", 942, "ORA-00942: table or view does not exist",
                  1);
    backend.fails("=select 1 from Desk", 942, "ORA-00942: table or view does not exist");
    EXPECT_TRUE(driver.add(added.get())) << error();
    // Only the probe texts are kept: the first that failed and the one asked again.
    const std::vector<std::string> texts = backend.texts();
    std::vector<std::string> queries;
    for (const std::string& text : texts) {
        if (text.rfind("SELECT 'Clerk' FROM Clerk", 0) == 0) queries.push_back(text);
    }
    ASSERT_EQ(queries.size(), 2u);
    // The second probe left Desk out but still asks the Letter table, so only the missing table is
    // dropped.
    EXPECT_EQ(queries[1].find("'Desk'"), std::string::npos) << queries[1];
    EXPECT_NE(queries[1].find("'Letter'"), std::string::npos) << queries[1];
    // With no object holding the id, the package is called once.
    EXPECT_EQ(backend.count("Letter_pkg.add"), 1);
    EXPECT_EQ(backend.openStatements, 0);
}

// Every member type of a Clerk goes out as its declaration says: the bool as 1, the float and
// double in their plain decimal form and negative numbers with their sign.
TEST_F(OraObjectTest, ValuesOfEveryTypeTravelAsTheirDeclarations) {
    auto clerk = make<Clerk>(model.clerk, 5, 2);
    clerk->badge = 4000000000UL;
    clerk->delta = -3;
    clerk->rank = -2;
    clerk->flags = 9;
    clerk->active = true;
    clerk->ratio = 0.5f;
    clerk->salary = 2.25;
    clerk->mentor.setObjectID(6);
    ASSERT_TRUE(driver.add(clerk.get())) << error();
    // id 5, version 2, badge, delta, rank, flags, active, ratio, salary and mentor, then three
    // members left at their defaults.
    EXPECT_EQ(backend.runs.back().values,
              (std::vector<std::string>{"5", "2", "4000000000", "-3", "-2", "9", "1", "0.5",
                                        "2.25", "6", "0", "0", "0"}));
}

// Oracle's NUMBER(10) columns hold the whole unsigned 32-bit range, where
// the ODBC stores refuse values of 2^31 and more: such values go out and
// come back as they are.
TEST_F(OraObjectTest, UnsignedValuesOfTheWhole32BitRangeKeepTheirValue) {
    // The three values are 2^31 - 1, 2^31 and 2^32 - 1, the last two being above what a signed
    // 32-bit column holds.
    for (unsigned long value : {2147483647ul, 2147483648ul, 4294967295ul}) {
        SCOPED_TRACE(value);
        auto clerk = make<Clerk>(model.clerk, 5, 2);
        clerk->badge = value;
        // Flags is an unsigned int, so the cast keeps the whole value; 4294967295 still fits.
        clerk->flags = static_cast<unsigned int>(value);
        clerk->mentor.setObjectID(value);
        ASSERT_TRUE(driver.add(clerk.get())) << error();
        const std::vector<std::string>& sent = backend.runs.back().values;
        // Thirteen values as in the previous test; places 2, 5 and 9 are Badge, Flags and Mentor.
        ASSERT_EQ(sent.size(), 13u);
        EXPECT_EQ(sent[2], std::to_string(value)) << "Badge";
        EXPECT_EQ(sent[5], std::to_string(value)) << "Flags";
        EXPECT_EQ(sent[9], std::to_string(value)) << "Mentor";

        // The scripted answer takes a long long, which holds every unsigned 32-bit value without a
        // sign change.
        const long long stored = static_cast<long long>(value);
        // Refresh outputs: 1 for found, then version 3, then the members in the order the add
        // sends them after the version, the swept value at Badge, Flags and Mentor.
        backend.outputs("Clerk_pkg.refresh",
                        {integerValue(1), integerValue(3), integerValue(stored), integerValue(0),
                         integerValue(0), integerValue(stored), integerValue(0), realValue(0),
                         realValue(0), integerValue(stored), integerValue(0), integerValue(0),
                         integerValue(0)},
                        1);
        auto read = make<Clerk>(model.clerk, 5, 2);
        driver.refresh(read.get());
        // Version 3 from the answer replaces the 2 the object was made with; the message shows the
        // error should the read fail.
        EXPECT_EQ(read->getVersion(), 3u) << error();
        EXPECT_EQ(read->badge, value);
        EXPECT_EQ(read->flags, static_cast<unsigned int>(value));
        EXPECT_EQ(read->mentor.getObjectID(), value);
    }
}

// The title column takes 40 characters, as its buffer is char[41]; 41 are refused by the driver
// before the package runs.
TEST_F(OraObjectTest, ATextLongerThanItsColumnIsRefusedBeforeTheCallRuns) {
    auto added = letter(41);
    added->title = std::string(40, 't').c_str();
    ASSERT_TRUE(driver.add(added.get())) << "40 characters fit char[41]";
    added->title = std::string(41, 't').c_str();
    EXPECT_FALSE(driver.add(added.get()));
    // The refusal carries the 32005 message; the status stays StatusNone, as no object was found
    // changed.
    EXPECT_EQ(error(), "Ora[32005]: Input string value is too large to fit into the buffer");
    EXPECT_EQ(driver.getStatus(), DBDriver::StatusNone);
    // Only the first, fitting add reached Letter_pkg.add.
    EXPECT_EQ(backend.count("Letter_pkg.add"), 1);
    EXPECT_EQ(backend.openStatements, 0);
}

// A LOB write fails once in the middle of an add; the driver must close the stream and statement,
// and the next add and the commit must go through on the same connection.
TEST_F(OraObjectTest, ALobFailureInTheMiddleLeavesNoOpenStreamAndTheConnectionUsable) {
    ScriptedAnswer answer;
    answer.lobWriteError = StreamError(1691, "ORA-01691: unable to extend lob segment");
    // times = 1 makes the failure apply to a single add, so the retry meets no scripted error.
    answer.times = 1;
    backend.on("Letter_pkg.add", answer);
    auto added = letter(42);
    added->notes = "some notes";
    EXPECT_FALSE(driver.add(added.get()));
    EXPECT_EQ(error(), "Ora[1691]: ORA-01691: unable to extend lob segment");
    EXPECT_EQ(backend.openStatements, 0);
    EXPECT_TRUE(driver.add(added.get())) << error();
    EXPECT_TRUE(driver.commit());
}

// Change and reserve answer 1 when the row had the version the object held, 0 otherwise.
TEST_F(OraObjectTest, UpdateAndLockAnswerTheVersionCheck) {
    auto desk = make<Desk>(model.desk, 50, 3);
    backend.outputs("Desk_pkg.change", {integerValue(1)}, 1);
    EXPECT_TRUE(driver.update(desk.get()));
    EXPECT_EQ(backend.runs.back().text.rfind("BEGIN :r<int,out> := Desk_pkg.change(", 0), 0u);
    backend.outputs("Desk_pkg.change", {integerValue(0)}, 1);
    // A 0 from change turns into false with StatusChanged and the changed-or-removed message.
    EXPECT_FALSE(driver.update(desk.get()));
    EXPECT_EQ(driver.getStatus(), DBDriver::StatusChanged);
    EXPECT_EQ(error(),
              "Someone else has changed or removed this object since you have read it. The "
              "transaction will be aborted");

    backend.outputs("Desk_pkg.reserve", {integerValue(1)}, 1);
    EXPECT_TRUE(driver.lock(desk.get()));
    // Reserve binds just the id and the held version, 50 and 3.
    EXPECT_EQ(backend.runs.back().text,
              "BEGIN :r<int,out> := Desk_pkg.reserve(:id<unsigned,in>,:v<unsigned,in>); end; ");
    EXPECT_EQ(backend.runs.back().values, (std::vector<std::string>{"50", "3"}));
    backend.outputs("Desk_pkg.reserve", {integerValue(0)}, 1);
    // A lock that finds another version is refused too, but with StatusNone, unlike the update.
    EXPECT_FALSE(driver.lock(desk.get()));
    EXPECT_EQ(driver.getStatus(), DBDriver::StatusNone);
    EXPECT_EQ(error(),
              "Someone else has changed or removed this object since you have read it. The "
              "transaction will be aborted");
}

// Each answer of Clerk_pkg.remove and what it yields: 1 removes (status 0), 3 means rows still
// restrict the removal (status 3) and 0 means changed or removed since read (status 1).
TEST_F(OraObjectTest, RemoveAnswersByThePackagesResult) {
    struct Case {
        int answer;
        bool result;
        int status;
        const char* text;
    } cases[] = {
        {1, true, 0, ""},
        {3, false, 3,
         "ORACLE DRIVER: There are still associated objects stored, that restrict the removal of "
         "this object. The transaction will be aborted"},
        {0, false, 1,
         "ORACLE DRIVER: Someone else has changed or removed this object since you have read "
         "it. The transaction will be aborted"},
    };
    auto clerk = make<Clerk>(model.clerk, 60, 4);
    for (const Case& each : cases) {
        // getStatus returns a reference; presetting 9 shows that each case sets the status itself,
        // success included.
        driver.getStatus() = 9;
        backend.runs.clear();
        backend.outputs("Clerk_pkg.remove", {integerValue(each.answer)}, 1);
        EXPECT_EQ(driver.remove(clerk.get()), each.result) << each.answer;
        EXPECT_EQ(driver.getStatus(), each.status) << each.answer;
        if (!each.result) {
            EXPECT_EQ(error(), each.text);
        }
        // The removal call always runs first; only a successful one goes on to the searches.
        std::vector<std::string> sent{
            "BEGIN :r<int,out> := Clerk_pkg.remove(:id<unsigned,in>,:v<unsigned,in>); end; "};
        // A deletion looks for links left of the clerk: none here.
        if (each.result) {
            // The four searches look for rows still naming clerk 60: a Clerk's Mentorship column,
            // the Custody column of Document and of Letter, and the Interest link table.
            for (const char* search :
                 {"SELECT KovObjectID FROM Clerk WHERE Mentor_Mentorship = 60",
                  "SELECT KovObjectID FROM Document WHERE Keeper_Custody = 60",
                  "SELECT KovObjectID FROM Letter WHERE Keeper_Custody = 60",
                  "SELECT Clerks_Topic FROM Interest WHERE Topics_Clerk = 60"}) {
                sent.push_back(search);
            }
        }
        EXPECT_EQ(backend.texts(), sent);
        // The removal binds the id and the version held, 60 and 4.
        EXPECT_EQ(backend.runs.front().values, (std::vector<std::string>{"60", "4"}));
    }
}

// Refresh answers: 1 for found, version 6, the title, notes as a LOB, pages 3, the filed time,
// scan as a LOB, keeper 8 and NULL for sender and essay.
TEST_F(OraObjectTest, RefreshReadsTheStoredValuesOrMarksTheObjectRemoved) {
    auto stored = letter(70);
    backend.outputs("Letter_pkg.refresh",
                    {integerValue(1), integerValue(6), textValue("Stored"), lobValue("notes"),
                     integerValue(3), textValue("31-12-1999 23:59:58"), lobValue("scan"),
                     integerValue(8), nullValue(), nullValue()},
                    1);
    // Both members are set beforehand, so that NULL reading as empty shows up as a change.
    stored->sender = "to be cleared";
    stored->essay = "to be cleared";
    // Version 6 over the 1 the object held: changed by another program.
    EXPECT_FALSE(driver.refresh(stored.get()));
    EXPECT_EQ(driver.getStatus(), DBDriver::StatusChanged) << error();
    // Refresh binds only the id.
    EXPECT_EQ(backend.runs.back().values, (std::vector<std::string>{"70"}));
    EXPECT_EQ(stored->getVersion(), 6u);
    EXPECT_EQ(stored->title, "Stored");
    EXPECT_EQ(stored->notes, "notes");
    EXPECT_EQ(stored->pages, 3);
    EXPECT_TRUE(stored->filed == Timestamp(1999, 12, 31, 23, 59, 58));
    // The scan's LOB answer "scan" becomes a four-byte Blob.
    EXPECT_EQ(stored->scan, Blob("scan", 4));
    EXPECT_EQ(stored->keeper.getObjectID(), 8u);
    EXPECT_EQ(stored->sender, "") << "NULL reads as empty";
    EXPECT_EQ(stored->essay, "") << "a NULL CLOB reads as empty";
    EXPECT_FALSE(stored->isRemoved());

    // An answer of 0 means the row is gone: refresh succeeds and marks the object removed.
    backend.outputs("Letter_pkg.refresh", {integerValue(0)}, 1);
    EXPECT_TRUE(driver.refresh(stored.get()));
    EXPECT_TRUE(stored->isRemoved());

    // The function's SELECT ... INTO finds no row: gone (status 2), which
    // the engine tells as a removal; any other error is a failed refresh
    // (status 0), which the engine raises.
    struct Case {
        int code;
        const char* message;
        int status;
        bool removed;
    };
    const Case cases[] = {{1403, "ORA-01403: no data found", DBDriver::StatusGone, true},
                          {3113, "ORA-03113: end-of-file on communication channel", DBDriver::StatusNone, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The removal of the step before is cleared, so each case starts from a live object.
        stored->setRemoved(false);
        backend.fails("Letter_pkg.refresh", c.code, c.message, 1);
        EXPECT_FALSE(driver.refresh(stored.get()));
        EXPECT_EQ(driver.getStatus(), c.status);
        EXPECT_EQ(error(), "Ora[" + std::to_string(c.code) + "]: " + c.message);
        EXPECT_EQ(stored->isRemoved(), c.removed);
        // Even a failed refresh leaves no statement open.
        EXPECT_EQ(backend.openStatements, 0);
    }
}

// The partner a one-link names is found (and so locked) first; the first
// object's column is then compared and set in a block of its own, which
// leaves the version to the object's own write when the commit has one.
TEST_F(OraObjectTest, AOneLinkIsWrittenByTheFirstObjectsColumnOnceThePartnerIsFound) {
    // Document 80 at version 2 and clerk 81; the first link is made with the document written in
    // this commit, so its block compares only the column.
    auto document = make<Archive::Document>(model.document, 80, 2);
    auto clerk = make<Clerk>(model.clerk, 81, 1);
    Association* custody = model.getAssociation("Custody");
    EXPECT_TRUE(driver.add(document.get(), "Keeper", clerk.get(), "Records", custody, true));
    EXPECT_EQ(backend.texts(),
              (std::vector<std::string>{
                  "BEGIN :r<int,out> := Clerk_pkg.find(:id<unsigned,in>); end; ",
                  "BEGIN UPDATE Document SET Keeper_Custody = 81 WHERE KovObjectID = 80 AND "
                  "Keeper_Custody = 0; :r<int,out> := SQL%ROWCOUNT; END;"}));
    // The commit closes the transaction, so the clerk is found again below.
    ASSERT_TRUE(driver.commit());

    backend.runs.clear();
    // Version 2 → 3: the link block compares the version read, 2, one below the one the engine
    // stepped to; the removal, after 3 → 4, compares 3.
    document->nextVersion();
    EXPECT_TRUE(driver.add(document.get(), "Keeper", clerk.get(), "Records", custody, false));
    document->nextVersion();
    EXPECT_TRUE(driver.remove(document.get(), "Keeper", clerk.get(), "Records", custody, false));
    auto column = [](const char* aSet, const char* anExpected, const char* aVersion) {
        return std::string("BEGIN UPDATE Document SET Keeper_Custody = ") + aSet +
               ", KovVersion = KovVersion + 1 WHERE KovObjectID = 80 AND Keeper_Custody = " +
               anExpected + " AND KovVersion = " + aVersion +
               "; :r<int,out> := SQL%ROWCOUNT; END;";
    };
    // The clerk is found once for both the link and its removal within the transaction.
    EXPECT_EQ(backend.texts(),
              (std::vector<std::string>{
                  "BEGIN :r<int,out> := Clerk_pkg.find(:id<unsigned,in>); end; ",
                  column("81", "0", "2"), column("0", "81", "3")}));

    auto gone = make<Archive::Document>(model.document, 82, 2);
    // The scripted block answers 0 rows changed, standing for a document another program changed
    // or removed.
    backend.outputs("UPDATE Document", {integerValue(0)}, 1);
    EXPECT_FALSE(driver.add(gone.get(), "Keeper", clerk.get(), "Records", custody, false));
    EXPECT_EQ(driver.getStatus(), DBDriver::StatusChanged);
    EXPECT_EQ(error(),
              "ORACLE DRIVER: Someone else has changed or removed Document 82 since you have "
              "read it, so the link Custody of Document 82 (Keeper) and Clerk 81 (Records) can "
              "not be made. The transaction will be aborted");
}

// The stored version against the one the object held: a newer one was
// written by another program since the object was read (false, status 1:
// the engine tells the listeners); the same or an older one tells nothing.
// The values are read in every case.
TEST_F(OraObjectTest, ARefreshTellsWhetherAnotherProgramChangedTheObject) {
    // The document's held version is 4: a stored 5 is newer, so refresh answers false with
    // StatusChanged; 4 and 3 answer true.
    const struct {
        long long stored;
        bool unchanged;
    } cases[] = {{5, false}, {4, true}, {3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        auto desk = make<Desk>(model.desk, 110, 4);
        backend.outputs("Desk_pkg.refresh",
                        {integerValue(1), integerValue(c.stored), textValue("R2"), integerValue(0)},
                        1);
        // Presetting 9 shows the status is set only where a newer version was found; other cases
        // do not assert it.
        driver.getStatus() = 9;
        EXPECT_EQ(driver.refresh(desk.get()), c.unchanged);
        if (!c.unchanged) {
            EXPECT_EQ(driver.getStatus(), DBDriver::StatusChanged);
        }
        EXPECT_EQ(desk->room, "R2");
        // The object takes the stored version in every case, even the older 3.
        EXPECT_EQ(desk->getVersion(), static_cast<unsigned long>(c.stored));
        EXPECT_FALSE(desk->isRemoved());
    }
}

// A one-to-one link writes both rows, each column in a block of its own
// that compares it with what the transaction read (no partner to link, the
// other object to unlink) and answers how many rows it changed: the first
// object's, which checks and steps its version too, unless its own write in
// this commit does, and the partner's, which steps the partner's version.
// The engine steps the versions in memory, the driver never.
TEST_F(OraObjectTest, AOneToOneLinkWritesBothRows) {
    // Clerk 100 at version 2 and desk 101 at version 3, linked by the one-to-one Seating.
    auto clerk = make<Clerk>(model.clerk, 100, 2);
    auto desk = make<Desk>(model.desk, 101, 3);
    Association* seating = model.getAssociation("Seating");
    // The engine steps the version of each record the link changes first.
    auto asTheEngine = [&](bool aLink, bool aWritten) {
        if (!aWritten) clerk->nextVersion();
        desk->nextVersion();
        return aLink ? driver.add(clerk.get(), "Desk", desk.get(), "Clerk", seating, aWritten)
                     : driver.remove(clerk.get(), "Desk", desk.get(), "Clerk", seating, aWritten);
    };
    // Link and unlink without the clerk's own write: clerk 2 → 4, desk 3 → 5; then, after the
    // commit, the same with it: desk 5 → 7, clerk stays 4.
    ASSERT_TRUE(asTheEngine(true, false)) << error();
    ASSERT_TRUE(asTheEngine(false, false)) << error();
    ASSERT_TRUE(driver.commit());
    ASSERT_TRUE(asTheEngine(true, true)) << error();
    ASSERT_TRUE(asTheEngine(false, true)) << error();
    // Builds a block that sets a column, steps the version and compares the column with the value
    // expected; the version comparison is added only when aVersion is not empty.
    auto write = [](const char* aTable, const char* aColumn, const char* aValue,
                    const char* anID, const char* anExpected, const char* aVersion) {
        std::string text = std::string("BEGIN UPDATE ") + aTable + " SET " + aColumn + " = " +
                           aValue + ", KovVersion = KovVersion + 1 WHERE KovObjectID = " + anID +
                           " AND " + aColumn + " = " + anExpected;
        if (*aVersion) text += std::string(" AND KovVersion = ") + aVersion;
        return text + "; :r<int,out> := SQL%ROWCOUNT; END;";
    };
    // The clerk's column alone, neither version stepped nor compared, as when its own write in the
    // commit does both.
    auto column = [](const char* aValue, const char* anExpected) {
        return std::string("BEGIN UPDATE Clerk SET Desk_Seating = ") + aValue +
               " WHERE KovObjectID = 100 AND Desk_Seating = " + anExpected +
               "; :r<int,out> := SQL%ROWCOUNT; END;";
    };
    const std::string find = "BEGIN :r<int,out> := Desk_pkg.find(:id<unsigned,in>); end; ";
    // Before the commit the clerk blocks compare versions 2 then 3; the desk blocks step the
    // desk's version without comparing it; after the commit the desk is found again and the clerk
    // blocks set only the column.
    EXPECT_EQ(backend.texts(),
              (std::vector<std::string>{
                  find, write("Clerk", "Desk_Seating", "101", "100", "0", "2"),
                  write("Desk", "Clerk_Seating", "100", "101", "0", ""),
                  write("Clerk", "Desk_Seating", "0", "100", "101", "3"),
                  write("Desk", "Clerk_Seating", "0", "101", "100", ""), find,
                  column("101", "0"), write("Desk", "Clerk_Seating", "100", "101", "0", ""),
                  column("0", "101"), write("Desk", "Clerk_Seating", "0", "101", "100", "")}));
    // Desk 3 + 4 steps = 7 and clerk 2 + 2 = 4: only asTheEngine stepped them.
    EXPECT_EQ(desk->getVersion(), 7u) << "the engine's four steps, none of the driver's";
    EXPECT_EQ(clerk->getVersion(), 4u);
    EXPECT_EQ(backend.openStatements, 0);
}

// Within one transaction the clerk is found once and each topic once; removing the first topic's
// row finds nothing again.
TEST_F(OraObjectTest, ALinkRowFindsEachPartnerOncePerTransaction) {
    auto clerk = make<Clerk>(model.clerk, 90, 1);
    auto first = make<Topic>(model.topic, 91, 1);
    auto second = make<Topic>(model.topic, 92, 1);
    Association* interest = model.getAssociation("Interest");
    ASSERT_TRUE(driver.add(clerk.get(), "Topics", first.get(), "Clerks", interest, false));
    ASSERT_TRUE(driver.add(clerk.get(), "Topics", second.get(), "Clerks", interest, false));
    ASSERT_TRUE(driver.remove(clerk.get(), "Topics", first.get(), "Clerks", interest, false));
    // The Topics role's parameter carries the clerk's id 90 and Clerks the topic's, 91 or 92.
    EXPECT_EQ(backend.texts(), (std::vector<std::string>{
        "BEGIN :r<int,out> := Clerk_pkg.find(:id<unsigned,in>); end; ",
        "BEGIN :r<int,out> := Topic_pkg.find(:id<unsigned,in>); end; ",
        "BEGIN :r<int,out> := Interest_pkg.add(Topics_p => 90,Clerks_p => 91); END;",
        "BEGIN :r<int,out> := Topic_pkg.find(:id<unsigned,in>); end; ",
        "BEGIN :r<int,out> := Interest_pkg.add(Topics_p => 90,Clerks_p => 92); END;",
        "BEGIN :r<int,out> := Interest_pkg.remove(Topics_p => 90,Clerks_p => 91); END;"}));

    // After the commit every partner is found again.
    ASSERT_TRUE(driver.commit());
    backend.runs.clear();
    // After the commit the topic is looked up again; an answer of 0 refuses the link with
    // StatusChanged before any Interest row call.
    backend.outputs("Topic_pkg.find", {integerValue(0)}, 1);
    EXPECT_FALSE(driver.add(clerk.get(), "Topics", first.get(), "Clerks", interest, false));
    EXPECT_EQ(driver.getStatus(), DBDriver::StatusChanged);
    EXPECT_EQ(backend.count("Interest_pkg.add"), 0) << "no row for a partner that is gone";
    // The clerk is found once here as well, the first lookup of the new transaction.
    EXPECT_EQ(backend.count("Clerk_pkg.find"), 1);
}

// The store referees each link and removal at commit against its rows as
// they are then, not as the program read them: another program has linked,
// unlinked or removed the objects since.  A link, made or taken back
// alike, first finds the objects whose rows its own blocks do not compare
// (a one-link's partner, both ends of a link table row); the calls and
// blocks answer the rows they changed (or a query finds a row), and the
// first that fails refuses the operation naming the objects and the link,
// so that the engine rolls the whole commit back.  The answers stand for
// what the other program committed.
TEST_F(OraObjectTest, EachLinkAndRemovalIsRefereedAgainstTheRowsAtCommit) {
    // Each case scripts what another program did, runs the operations as the engine would, and
    // checks the result, the status, the refusal and the shortened texts sent.
    Association* custody = model.getAssociation("Custody");
    Association* seating = model.getAssociation("Seating");
    Association* interest = model.getAssociation("Interest");
    struct Scene {
        Archive::Document* document;
        Clerk* clerk;
        Desk* desk;
        Topic* topic;
    };
    const std::string made = " can not be made. The transaction will be aborted";
    const std::string takenBack = " can not be taken back. The transaction will be aborted";
    const std::string kept = "the link Custody of Document 80 (Keeper) and Clerk 100 (Records)";
    const std::string seated = "the link Seating of Clerk 100 (Desk) and Desk 101 (Clerk)";
    const std::string interested = "the link Interest of Clerk 100 (Topics) and Topic 102 (Clerks)";
    const std::string linkedSince =
        " since you have read it, so it can not be removed; refresh it and try again. The "
        "transaction will be aborted";
    // Desk block: aSet goes before the version step and aWhere after the id; both empty give a
    // block that only steps the version.
    auto deskWrite = [](const std::string& aSet, const std::string& aWhere) {
        return "BEGIN UPDATE Desk SET " + aSet +
               "KovVersion = KovVersion + 1 WHERE KovObjectID = 101" + aWhere +
               "; :r<int,out> := SQL%ROWCOUNT; END;";
    };
    // The holders' columns, at the versions the program read (the engine
    // stepped one past them).
    auto documentWrite = [](const std::string& aSet, const std::string& anExpected) {
        return "BEGIN UPDATE Document SET Keeper_Custody = " + aSet +
               ", KovVersion = KovVersion + 1 WHERE KovObjectID = 80 AND Keeper_Custody = " +
               anExpected + " AND KovVersion = 2; :r<int,out> := SQL%ROWCOUNT; END;";
    };
    auto clerkWrite = [](const std::string& aSet, const std::string& anExpected) {
        return "BEGIN UPDATE Clerk SET Desk_Seating = " + aSet +
               ", KovVersion = KovVersion + 1 WHERE KovObjectID = 100 AND Desk_Seating = " +
               anExpected + " AND KovVersion = 2; :r<int,out> := SQL%ROWCOUNT; END;";
    };
    // Before an insert: which stored object holds the id, if any.
    const std::string idProbe =
        "SELECT 'Clerk' FROM Clerk WHERE KovObjectID = :id0<unsigned,in> UNION ALL SELECT 'Desk' "
        "FROM Desk WHERE KovObjectID = :id1<unsigned,in> UNION ALL SELECT 'Document' FROM "
        "Document WHERE KovObjectID = :id2<unsigned,in> UNION ALL SELECT 'Letter' FROM Letter "
        "WHERE KovObjectID = :id3<unsigned,in> UNION ALL SELECT 'Topic' FROM Topic WHERE "
        "KovObjectID = :id4<unsigned,in>";
    // A clerk's removal searches these four in this order; a search that finds a restricting row
    // ends the searching.
    const std::vector<std::string> searchesOfAClerk = {
        "SELECT KovObjectID FROM Clerk WHERE Mentor_Mentorship = 100",
        "SELECT KovObjectID FROM Document WHERE Keeper_Custody = 100",
        "SELECT KovObjectID FROM Letter WHERE Keeper_Custody = 100",
        "SELECT Clerks_Topic FROM Interest WHERE Topics_Clerk = 100"};
    // refusal empty means the operations must succeed; sent lists the texts expected, with package
    // calls shortened to their subprogram.
    const struct {
        const char* what;
        std::function<void()> rows;
        std::function<bool(Scene&)> commit;
        int status;
        std::string refusal;
        std::vector<std::string> sent;
    } cases[] = {
        {"a link to a partner another program removed",
         [&] { backend.outputs("Clerk_pkg.find", {integerValue(0)}); },
         [&](Scene& s) {
             // Stepping the document stands for the engine's step of the record the link changes.
             s.document->nextVersion();
             return driver.add(s.document, "Keeper", s.clerk, "Records", custody, false);
         },
         1, "Someone else has removed Clerk 100 since you have read it, so " + kept + made,
         {"Clerk_pkg.find"}},
        {"a link of a holder another program linked elsewhere",
         [&] { backend.outputs("UPDATE Document", {integerValue(0)}); },
         [&](Scene& s) {
             s.document->nextVersion();
             return driver.add(s.document, "Keeper", s.clerk, "Records", custody, false);
         },
         1,
         "Someone else has changed or removed Document 80 since you have read it, so " + kept +
             made,
         {"Clerk_pkg.find", documentWrite("100", "0")}},
        {"a one-to-one link to a partner another program linked elsewhere",
         [&] { backend.outputs("UPDATE Desk", {integerValue(0)}); },
         [&](Scene& s) {
             s.clerk->nextVersion();
             s.desk->nextVersion();
             return driver.add(s.clerk, "Desk", s.desk, "Clerk", seating, false);
         },
         1,
         "Someone else has changed or removed Desk 101 since you have read it, so " + seated +
             made,
         {"Desk_pkg.find", clerkWrite("101", "0"),
          deskWrite("Clerk_Seating = 100, ", " AND Clerk_Seating = 0")}},
        {"a one-to-one unlink of a partner another program linked elsewhere",
         [&] { backend.outputs("UPDATE Desk", {integerValue(0)}); },
         [&](Scene& s) {
             s.clerk->nextVersion();
             s.desk->nextVersion();
             return driver.remove(s.clerk, "Desk", s.desk, "Clerk", seating, false);
         },
         1,
         "Someone else has changed or removed Desk 101 since you have read it, so " + seated +
             takenBack,
         {"Desk_pkg.find", clerkWrite("0", "101"),
          deskWrite("Clerk_Seating = 0, ", " AND Clerk_Seating = 100")}},
        {"a one-link taken back from a partner another program removed",
         [&] { backend.outputs("Clerk_pkg.find", {integerValue(0)}); },
         [&](Scene& s) {
             s.document->nextVersion();
             return driver.remove(s.document, "Keeper", s.clerk, "Records", custody, false);
         },
         1, "Someone else has removed Clerk 100 since you have read it, so " + kept + takenBack,
         {"Clerk_pkg.find"}},
        {"a link table row taken back from a holder another program removed",
         [&] { backend.outputs("Clerk_pkg.find", {integerValue(0)}); },
         [&](Scene& s) {
             // A link table row touches neither object's version, so no step is made here.
             return driver.remove(s.clerk, "Topics", s.topic, "Clerks", interest, false);
         },
         1, "Someone else has removed Clerk 100 since you have read it, so " + interested +
            takenBack,
         {"Clerk_pkg.find"}},
        {"a link table row taken back from a partner another program removed",
         [&] { backend.outputs("Topic_pkg.find", {integerValue(0)}); },
         [&](Scene& s) {
             return driver.remove(s.clerk, "Topics", s.topic, "Clerks", interest, false);
         },
         1, "Someone else has removed Topic 102 since you have read it, so " + interested +
            takenBack,
         {"Clerk_pkg.find", "Topic_pkg.find"}},
        {"a link table row another program made since",
         [&] { backend.outputs("Interest_pkg.add", {integerValue(0)}); },
         [&](Scene& s) { return driver.add(s.clerk, "Topics", s.topic, "Clerks", interest, false); },
         1, "Someone else has made " + interested + " since you have read its objects. The "
            "transaction will be aborted",
         {"Clerk_pkg.find", "Topic_pkg.find", "Interest_pkg.add"}},
        {"a link table row another program took back since",
         [&] { backend.outputs("Interest_pkg.remove", {integerValue(0)}); },
         [&](Scene& s) {
             return driver.remove(s.clerk, "Topics", s.topic, "Clerks", interest, false);
         },
         1, "Someone else has taken back " + interested + " since you have read its objects. "
            "The transaction will be aborted",
         {"Clerk_pkg.find", "Topic_pkg.find", "Interest_pkg.remove"}},
        {"a removal of a clerk another program gave a topic since",
         [&] { backend.rows("FROM Interest WHERE", {{integerValue(102)}}); },
         [&](Scene& s) {
             s.clerk->nextVersion();
             return driver.remove(s.clerk);
         },
         1, "Someone else has linked Clerk 100 to Topic 102 (Interest, its Topics)" + linkedSince,
         [&] {
             std::vector<std::string> sent{"Clerk_pkg.remove"};
             sent.insert(sent.end(), searchesOfAClerk.begin(), searchesOfAClerk.end());
             return sent;
         }()},
        {"a removal of a clerk another program gave a letter since (restricting)",
         [&] { backend.rows("FROM Letter WHERE", {{integerValue(84)}}); },
         [&](Scene& s) {
             s.clerk->nextVersion();
             return driver.remove(s.clerk);
         },
         3,
         "There are still associated objects stored, that restrict the removal of this "
         "object. The transaction will be aborted",
         {"Clerk_pkg.remove", searchesOfAClerk[0], searchesOfAClerk[1], searchesOfAClerk[2]}},
        {"a one-to-one link to a partner this commit inserted steps only its version",
         [] {},
         [&](Scene& s) {
             // A desk inserted in this commit is not found; its block only steps its version, with
             // no column or version compared.
             if (!driver.add(s.desk)) return false;
             s.clerk->nextVersion();
             s.desk->nextVersion();
             return driver.add(s.clerk, "Desk", s.desk, "Clerk", seating, false);
         },
         0, "", {idProbe, "Desk_pkg.add", clerkWrite("101", "0"), deskWrite("", "")}},
        {"an unlink writes the holder's column as the link says, whatever its member holds",
         [] {},
         [&](Scene& s) {
             // The member already holds 100, yet the unlink compares the column with 100 and sets
             // 0, as the link says.
             s.document->keeper.setObjectID(100);
             s.document->nextVersion();
             return driver.remove(s.document, "Keeper", s.clerk, "Records", custody, false);
         },
         0, "", {"Clerk_pkg.find", documentWrite("0", "100")}},
        {"a link whose holder's own change writes its values sets the column, the version "
         "left to the change",
         [] {},
         [&](Scene& s) {
             // The link block leaves out the version step and comparison, and the change that
             // follows writes the version.
             s.document->nextVersion();
             return driver.add(s.document, "Keeper", s.clerk, "Records", custody, true) &&
                    driver.update(s.document);
         },
         0, "",
         {"Clerk_pkg.find",
          "BEGIN UPDATE Document SET Keeper_Custody = 100 WHERE KovObjectID = 80 AND "
          "Keeper_Custody = 0; :r<int,out> := SQL%ROWCOUNT; END;",
          "Document_pkg.change"}},
        {"an inserted row whose member names another partner than the links left is set as "
         "they say before the commit",
         [] {},
         [&](Scene& s) {
             // The inserted document's column is set to 100 without any comparison before the
             // commit ends.
             return driver.add(s.document) &&
                    driver.add(s.document, "Keeper", s.clerk, "Records", custody, true) &&
                    driver.commit();
         },
         0, "",
         {idProbe, "Document_pkg.add", "Clerk_pkg.find",
          "BEGIN UPDATE Document SET Keeper_Custody = 100 WHERE KovObjectID = 80; :r<int,out> "
          ":= SQL%ROWCOUNT; END;"}},
        {"a link table row made twice in one commit is added once", [] {},
         [&](Scene& s) {
             // The second add of the same row sends nothing more.
             return driver.add(s.clerk, "Topics", s.topic, "Clerks", interest, false) &&
                    driver.add(s.clerk, "Topics", s.topic, "Clerks", interest, false);
         },
         0, "", {"Clerk_pkg.find", "Topic_pkg.find", "Interest_pkg.add"}},
    };
    // A package call by its subprogram, any other text whole.
    auto sent = [&] {
        std::vector<std::string> texts;
        for (const std::string& text : backend.texts()) {
            const std::size_t call = text.find("_pkg.");
            if (text.rfind("BEGIN UPDATE", 0) == 0 || call == std::string::npos) {
                texts.push_back(text);
                continue;
            }
            const std::size_t from = text.rfind(' ', call) + 1;
            texts.push_back(text.substr(from, text.find('(', call) - from));
        }
        return texts;
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        // Rolling back ends the transaction of the case before, so every partner is found again.
        ASSERT_TRUE(driver.rollback());
        // The answers scripted for the previous case are dropped before this case's are set.
        backend.forgetRules();
        clearTrace();
        each.rows();
        // The status is reset, so a successful case's status of 0 and a refused case's status both
        // come from this case.
        driver.getStatus() = 0;
        // Fresh objects each case, at the ids and versions the expected texts name.
        auto document = make<Archive::Document>(model.document, 80, 2);
        auto clerk = make<Clerk>(model.clerk, 100, 2);
        auto desk = make<Desk>(model.desk, 101, 3);
        auto topic = make<Topic>(model.topic, 102, 1);
        Scene scene{document.get(), clerk.get(), desk.get(), topic.get()};
        const bool refused = !each.refusal.empty();
        EXPECT_EQ(each.commit(scene), !refused) << error();
        if (refused) {
            EXPECT_EQ(error(), "ORACLE DRIVER: " + each.refusal);
            EXPECT_EQ(driver.getStatus(), each.status);
        }
        EXPECT_EQ(sent(), each.sent);
        // Whatever the case, no statement is left open.
        EXPECT_EQ(backend.openStatements, 0);
    }
}

// Objects added or updated in the transaction are taken as present, so linking them needs no find.
TEST_F(OraObjectTest, AnObjectWrittenInTheTransactionIsNotFoundAgain) {
    auto clerk = make<Clerk>(model.clerk, 95, 1);
    auto topic = make<Topic>(model.topic, 96, 1);
    ASSERT_TRUE(driver.add(clerk.get()));
    backend.outputs("Topic_pkg.change", {integerValue(1)}, 1);
    ASSERT_TRUE(driver.update(topic.get()));
    ASSERT_TRUE(driver.add(clerk.get(), "Topics", topic.get(), "Clerks",
                           model.getAssociation("Interest"), false));
    // No _pkg.find was sent at all, for either end of the link.
    EXPECT_EQ(backend.count("_pkg.find"), 0);
}

}  // namespace
}  // namespace oratest

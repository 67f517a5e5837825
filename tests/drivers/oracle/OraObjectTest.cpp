// The object and link operations on the scripted backend: the calls, the
// values they carry, the packages' answers and the driver's texts.
#include "OraTestSupport.h"

#include <db/AssociationMembers.h>

namespace oratest {
namespace {

using Archive::Clerk;
using Archive::Desk;
using Archive::Letter;
using Archive::Topic;

class OraObjectTest : public OraFixture {
protected:
    OraObjectTest() {
        openDriver();
        clearTrace();
    }

    std::unique_ptr<Letter> letter(unsigned long anID) {
        auto made = make<Letter>(model.letter, anID, 1);
        made->title = "A title";
        made->pages = 12;
        made->filed = Timestamp(2001, 2, 3, 4, 5, 6);
        return made;
    }

    const ScriptedLob& lob(const char* aVariable) {
        for (auto& each : backend.lobs) {
            if (each->variable == aVariable) return *each;
        }
        static ScriptedLob none;
        ADD_FAILURE() << "no LOB bound to " << aVariable;
        return none;
    }
};

TEST_F(OraObjectTest, AddWritesEveryValueThenTheLobContentsInPieces) {
    auto added = letter(40);
    added->notes = std::string(12000, 'n').c_str();
    added->scan.setData(std::string(5001, 'b').data(), 5001);
    added->sender = "O'Brien";
    added->keeper.setObjectID(7);
    ASSERT_TRUE(driver.add(added.get())) << error();
    ASSERT_EQ(backend.runs.size(), 1u);
    EXPECT_EQ(backend.runs[0].text.rfind("BEGIN Letter_pkg.add(KovObjectID_p => ", 0), 0u);
    EXPECT_EQ(backend.runs[0].values,
              (std::vector<std::string>{"40", "1", "'A title'", "NULL", "12",
                                        "'03-02-2001 04:05:06'", "NULL", "7", "'O'Brien'",
                                        "NULL"}));
    EXPECT_EQ(lob("Notes_v").pieces, (std::vector<std::size_t>{5000, 5000, 2000}));
    EXPECT_EQ(lob("Notes_v").content, std::string(12000, 'n'));
    EXPECT_EQ(lob("Scan_v").pieces, (std::vector<std::size_t>{5000, 1}));
    EXPECT_TRUE(lob("Essay_v").pieces.empty()) << "an empty value writes no piece";
    EXPECT_EQ(traced().size(), 1u);
    EXPECT_EQ(backend.openStatements, 0);
}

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
    EXPECT_EQ(backend.runs.back().values,
              (std::vector<std::string>{"5", "2", "4000000000", "-3", "-2", "9", "1", "0.5",
                                        "2.25", "6", "0", "0", "0"}));
}

// Oracle's NUMBER(10) columns hold the whole unsigned 32-bit range, where
// the ODBC stores refuse values of 2^31 and more: such values go out and
// come back as they are.
TEST_F(OraObjectTest, UnsignedValuesOfTheWhole32BitRangeKeepTheirValue) {
    for (unsigned long value : {2147483647ul, 2147483648ul, 4294967295ul}) {
        SCOPED_TRACE(value);
        auto clerk = make<Clerk>(model.clerk, 5, 2);
        clerk->badge = value;
        clerk->flags = static_cast<unsigned int>(value);
        clerk->mentor.setObjectID(value);
        ASSERT_TRUE(driver.add(clerk.get())) << error();
        const std::vector<std::string>& sent = backend.runs.back().values;
        ASSERT_EQ(sent.size(), 13u);
        EXPECT_EQ(sent[2], std::to_string(value)) << "Badge";
        EXPECT_EQ(sent[5], std::to_string(value)) << "Flags";
        EXPECT_EQ(sent[9], std::to_string(value)) << "Mentor";

        const long long stored = static_cast<long long>(value);
        backend.outputs("Clerk_pkg.refresh",
                        {integerValue(1), integerValue(3), integerValue(stored), integerValue(0),
                         integerValue(0), integerValue(stored), integerValue(0), realValue(0),
                         realValue(0), integerValue(stored), integerValue(0), integerValue(0),
                         integerValue(0)},
                        1);
        auto read = make<Clerk>(model.clerk, 5, 2);
        driver.refresh(read.get());
        EXPECT_EQ(read->getVersion(), 3u) << error();
        EXPECT_EQ(read->badge, value);
        EXPECT_EQ(read->flags, static_cast<unsigned int>(value));
        EXPECT_EQ(read->mentor.getObjectID(), value);
    }
}

TEST_F(OraObjectTest, ATextLongerThanItsColumnIsRefusedBeforeTheCallRuns) {
    auto added = letter(41);
    added->title = std::string(40, 't').c_str();
    ASSERT_TRUE(driver.add(added.get())) << "40 characters fit char[41]";
    added->title = std::string(41, 't').c_str();
    EXPECT_FALSE(driver.add(added.get()));
    EXPECT_EQ(error(), "Ora[32005]: Input string value is too large to fit into the buffer");
    EXPECT_EQ(driver.getStatus(), DBDriver::StatusNone);
    EXPECT_EQ(backend.runs.size(), 1u);
    EXPECT_EQ(backend.openStatements, 0);
}

TEST_F(OraObjectTest, ALobFailureInTheMiddleLeavesNoOpenStreamAndTheConnectionUsable) {
    ScriptedAnswer answer;
    answer.lobWriteError = StreamError(1691, "ORA-01691: unable to extend lob segment");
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

TEST_F(OraObjectTest, UpdateAndLockAnswerTheVersionCheck) {
    auto desk = make<Desk>(model.desk, 50, 3);
    backend.outputs("Desk_pkg.change", {integerValue(1)}, 1);
    EXPECT_TRUE(driver.update(desk.get()));
    EXPECT_EQ(backend.runs.back().text.rfind("BEGIN :r<int,out> := Desk_pkg.change(", 0), 0u);
    backend.outputs("Desk_pkg.change", {integerValue(0)}, 1);
    EXPECT_FALSE(driver.update(desk.get()));
    EXPECT_EQ(driver.getStatus(), DBDriver::StatusChanged);
    EXPECT_EQ(error(),
              "Someone else has changed or removed this object since you have read it. The "
              "transaction will be aborted");

    backend.outputs("Desk_pkg.reserve", {integerValue(1)}, 1);
    EXPECT_TRUE(driver.lock(desk.get()));
    EXPECT_EQ(backend.runs.back().text,
              "BEGIN :r<int,out> := Desk_pkg.reserve(:id<unsigned,in>,:v<unsigned,in>); end; ");
    EXPECT_EQ(backend.runs.back().values, (std::vector<std::string>{"50", "3"}));
    backend.outputs("Desk_pkg.reserve", {integerValue(0)}, 1);
    EXPECT_FALSE(driver.lock(desk.get()));
    EXPECT_EQ(driver.getStatus(), DBDriver::StatusNone);
    EXPECT_EQ(error(),
              "Someone else has changed or removed this object since you have read it. The "
              "transaction will be aborted");
}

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
        driver.getStatus() = 9;
        backend.outputs("Clerk_pkg.remove", {integerValue(each.answer)}, 1);
        EXPECT_EQ(driver.remove(clerk.get()), each.result) << each.answer;
        EXPECT_EQ(driver.getStatus(), each.status) << each.answer;
        if (!each.result) {
            EXPECT_EQ(error(), each.text);
        }
        EXPECT_EQ(backend.runs.back().text,
                  "BEGIN :r<int,out> := Clerk_pkg.remove(:id<unsigned,in>,:v<unsigned,in>); end; ");
        EXPECT_EQ(backend.runs.back().values, (std::vector<std::string>{"60", "4"}));
    }
}

TEST_F(OraObjectTest, RefreshReadsTheStoredValuesOrMarksTheObjectRemoved) {
    auto stored = letter(70);
    backend.outputs("Letter_pkg.refresh",
                    {integerValue(1), integerValue(6), textValue("Stored"), lobValue("notes"),
                     integerValue(3), textValue("31-12-1999 23:59:58"), lobValue("scan"),
                     integerValue(8), nullValue(), nullValue()},
                    1);
    stored->sender = "to be cleared";
    stored->essay = "to be cleared";
    // Version 6 over the 1 the object held: changed by another program.
    EXPECT_FALSE(driver.refresh(stored.get()));
    EXPECT_EQ(driver.getStatus(), DBDriver::StatusChanged) << error();
    EXPECT_EQ(backend.runs.back().values, (std::vector<std::string>{"70"}));
    EXPECT_EQ(stored->getVersion(), 6u);
    EXPECT_EQ(stored->title, "Stored");
    EXPECT_EQ(stored->notes, "notes");
    EXPECT_EQ(stored->pages, 3);
    EXPECT_TRUE(stored->filed == Timestamp(1999, 12, 31, 23, 59, 58));
    EXPECT_EQ(stored->scan, Blob("scan", 4));
    EXPECT_EQ(stored->keeper.getObjectID(), 8u);
    EXPECT_EQ(stored->sender, "") << "NULL reads as empty";
    EXPECT_EQ(stored->essay, "") << "a NULL CLOB reads as empty";
    EXPECT_FALSE(stored->isRemoved());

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
        stored->setRemoved(false);
        backend.fails("Letter_pkg.refresh", c.code, c.message, 1);
        EXPECT_FALSE(driver.refresh(stored.get()));
        EXPECT_EQ(driver.getStatus(), c.status);
        EXPECT_EQ(error(), "Ora[" + std::to_string(c.code) + "]: " + c.message);
        EXPECT_EQ(stored->isRemoved(), c.removed);
        EXPECT_EQ(backend.openStatements, 0);
    }
}

TEST_F(OraObjectTest, AOneLinkIsWrittenByTheFirstObjectsChangeOnceItIsFound) {
    auto document = make<Archive::Document>(model.document, 80, 2);
    auto clerk = make<Clerk>(model.clerk, 81, 1);
    Association* custody = model.getAssociation("Custody");
    EXPECT_TRUE(driver.add(document.get(), "Keeper", clerk.get(), "Records", custody, true));
    EXPECT_TRUE(backend.runs.empty()) << "the object's own write carries the link";

    backend.outputs("Document_pkg.change", {integerValue(1)});
    EXPECT_TRUE(driver.add(document.get(), "Keeper", clerk.get(), "Records", custody, false));
    EXPECT_TRUE(driver.remove(document.get(), "Keeper", clerk.get(), "Records", custody, false));
    std::vector<std::string> texts = backend.texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "BEGIN :r<int,out> := Document_pkg.find(:id<unsigned,in>); end; ");
    EXPECT_EQ(texts[1].rfind("BEGIN :r<int,out> := Document_pkg.change(", 0), 0u);
    EXPECT_EQ(texts[2].rfind("BEGIN :r<int,out> := Document_pkg.change(", 0), 0u);

    auto gone = make<Archive::Document>(model.document, 82, 2);
    backend.outputs("Document_pkg.find", {integerValue(0)}, 1);
    EXPECT_FALSE(driver.add(gone.get(), "Keeper", clerk.get(), "Records", custody, false));
    EXPECT_EQ(driver.getStatus(), DBDriver::StatusChanged);
    EXPECT_EQ(error(),
              "ORACLE DRIVER: Someone else has removed object you want to associate since you "
              "have read it. The transaction will be aborted");
}

// The stored version against the one the object held: a newer one was
// written by another program since the object was read (false, status 1:
// the engine tells the listeners); the same or an older one tells nothing.
// The values are read in every case.
TEST_F(OraObjectTest, ARefreshTellsWhetherAnotherProgramChangedTheObject) {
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
        driver.getStatus() = 9;
        EXPECT_EQ(driver.refresh(desk.get()), c.unchanged);
        if (!c.unchanged) {
            EXPECT_EQ(driver.getStatus(), DBDriver::StatusChanged);
        }
        EXPECT_EQ(desk->room, "R2");
        EXPECT_EQ(desk->getVersion(), static_cast<unsigned long>(c.stored));
        EXPECT_FALSE(desk->isRemoved());
    }
}

// A one-to-one link writes both rows: the first object through its change
// (unless its own write in this commit carries the link), the partner's
// column in a block that answers how many rows it changed and steps the
// partner's stored version.  The partner's row changes only while it names
// nobody or the first object, or is still the version this program holds
// (the one before the engine's step for this write); the same for an
// unlink.  The engine steps the partner in memory, the driver never.
TEST_F(OraObjectTest, AOneToOneLinkWritesBothRows) {
    auto clerk = make<Clerk>(model.clerk, 100, 2);
    auto desk = make<Desk>(model.desk, 101, 3);
    Association* seating = model.getAssociation("Seating");
    backend.outputs("Clerk_pkg.change", {integerValue(1)});
    // The engine steps the version of each record the link changes first.
    auto asTheEngine = [&](bool aLink, bool aWritten) {
        if (!aWritten) clerk->nextVersion();
        desk->nextVersion();
        return aLink ? driver.add(clerk.get(), "Desk", desk.get(), "Clerk", seating, aWritten)
                     : driver.remove(clerk.get(), "Desk", desk.get(), "Clerk", seating, aWritten);
    };
    ASSERT_TRUE(asTheEngine(true, false)) << error();
    ASSERT_TRUE(asTheEngine(true, true)) << error();
    ASSERT_TRUE(asTheEngine(false, false)) << error();
    ASSERT_TRUE(asTheEngine(false, true)) << error();
    // The partner's version as the program holds it at each write.
    auto partnerWrite = [](const char* aValue, int aVersion) {
        return std::string("BEGIN UPDATE Desk SET Clerk_Seating = ") + aValue +
               ", KovVersion = KovVersion + 1 WHERE KovObjectID = 101 AND (Clerk_Seating = 0 OR "
               "Clerk_Seating = 100 OR KovVersion = " + std::to_string(aVersion) +
               "); :r<int,out> := SQL%ROWCOUNT; END;";
    };
    std::vector<std::string> texts;
    for (const std::string& each : backend.texts()) {
        texts.push_back(each.rfind("BEGIN :r<int,out> := Clerk_pkg.change(", 0) == 0 ? "change"
                                                                                    : each);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "BEGIN :r<int,out> := Clerk_pkg.find(:id<unsigned,in>); end; ", "change",
                         partnerWrite("100", 3), partnerWrite("100", 4), "change",
                         partnerWrite("0", 5), partnerWrite("0", 6)}));
    EXPECT_EQ(desk->getVersion(), 7u) << "the engine's four steps, none of the driver's";
    EXPECT_EQ(clerk->getVersion(), 4u);
    EXPECT_EQ(backend.openStatements, 0);
}

// Another program has linked the partner elsewhere (or removed it) since
// this one read it: the block changes no row, and the link or unlink fails
// naming both objects, with status 1.  The driver leaves the copy in
// memory as the engine stepped it (the engine's rollback takes the step
// back).
TEST_F(OraObjectTest, AOneToOnePartnerLinkedElsewhereMeanwhileRefusesTheLink) {
    auto clerk = make<Clerk>(model.clerk, 100, 2);
    auto desk = make<Desk>(model.desk, 101, 3);
    Association* seating = model.getAssociation("Seating");
    backend.outputs("UPDATE Desk", {integerValue(0)});
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "link" : "unlink");
        desk->nextVersion();
        EXPECT_FALSE(link ? driver.add(clerk.get(), "Desk", desk.get(), "Clerk", seating, true)
                          : driver.remove(clerk.get(), "Desk", desk.get(), "Clerk", seating,
                                          true));
        EXPECT_EQ(driver.getStatus(), DBDriver::StatusChanged);
        EXPECT_EQ(error(), std::string("ORACLE DRIVER: Someone else has changed or removed Desk "
                                       "101 since you have read it, so Clerk 100 can not be ") +
                               (link ? "linked to it" : "unlinked from it") +
                               ". The transaction will be aborted");
        EXPECT_EQ(desk->getVersion(), 4u);
        desk->previousVersion();
    }
    EXPECT_NE(backend.texts().back().find("OR KovVersion = 3)"), std::string::npos)
        << backend.texts().back();
    EXPECT_EQ(backend.openStatements, 0);
}

TEST_F(OraObjectTest, ALinkRowFindsEachPartnerOncePerTransaction) {
    auto clerk = make<Clerk>(model.clerk, 90, 1);
    auto first = make<Topic>(model.topic, 91, 1);
    auto second = make<Topic>(model.topic, 92, 1);
    Association* interest = model.getAssociation("Interest");
    ASSERT_TRUE(driver.add(clerk.get(), "Topics", first.get(), "Clerks", interest, false));
    ASSERT_TRUE(driver.add(clerk.get(), "Topics", second.get(), "Clerks", interest, false));
    ASSERT_TRUE(driver.remove(clerk.get(), "Topics", first.get(), "Clerks", interest, false));
    EXPECT_EQ(backend.texts(), (std::vector<std::string>{
        "BEGIN :r<int,out> := Clerk_pkg.find(:id<unsigned,in>); end; ",
        "BEGIN :r<int,out> := Topic_pkg.find(:id<unsigned,in>); end; ",
        "BEGIN Interest_pkg.add(Topics_p => 90,Clerks_p => 91); END;",
        "BEGIN :r<int,out> := Topic_pkg.find(:id<unsigned,in>); end; ",
        "BEGIN Interest_pkg.add(Topics_p => 90,Clerks_p => 92); END;",
        "BEGIN Interest_pkg.remove(Topics_p => 90,Clerks_p => 91); END;"}));

    // After the commit every partner is found again.
    ASSERT_TRUE(driver.commit());
    backend.runs.clear();
    backend.outputs("Topic_pkg.find", {integerValue(0)}, 1);
    EXPECT_FALSE(driver.add(clerk.get(), "Topics", first.get(), "Clerks", interest, false));
    EXPECT_EQ(driver.getStatus(), DBDriver::StatusChanged);
    EXPECT_EQ(backend.count("Interest_pkg.add"), 0) << "no row for a partner that is gone";
    EXPECT_EQ(backend.count("Clerk_pkg.find"), 1);
}

TEST_F(OraObjectTest, AnObjectWrittenInTheTransactionIsNotFoundAgain) {
    auto clerk = make<Clerk>(model.clerk, 95, 1);
    auto topic = make<Topic>(model.topic, 96, 1);
    ASSERT_TRUE(driver.add(clerk.get()));
    backend.outputs("Topic_pkg.change", {integerValue(1)}, 1);
    ASSERT_TRUE(driver.update(topic.get()));
    ASSERT_TRUE(driver.add(clerk.get(), "Topics", topic.get(), "Clerks",
                           model.getAssociation("Interest"), false));
    EXPECT_EQ(backend.count("_pkg.find"), 0);
}

}  // namespace
}  // namespace oratest

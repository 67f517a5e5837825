// Selections on the Access store: the SELECT texts (what every store must
// select is in the conformance suite), values that cannot leave their
// literal, the Timestamp literal Access reads, and the text of a selection
// whose condition joins tables.
#include "AccessTestSupport.h"

#include "tests/core/engine/EngineTestSupport.h"
#include "tests/drivers/files/FieldAccess.h"
#include "tests/drivers/files/LibraryModel.h"

#include <drivers/access/MsxsSelection.h>

#include <db/AssociatedClass.h>
#include <db/DBDriverSelection.h>
#include <db/SelectionDefinition.h>

#include <memory>

namespace {

using accesstest::AccessTest;

class AccessSelectionTest : public AccessTest {
protected:
    void SetUp() override {
        AccessTest::SetUp();
        openModel(myLibrary);
        myLibrary.startTransaction();
        for (const char* name : {"plain", "a?b's", "t.x"}) {
            Tag* tag = (Tag*)myLibrary.getTagClass()->newInstance();
            kovtest::clearFields(tag);
            tag->setName(name);
        }
        myLibrary.commit();
        traced();
    }
    void TearDown() override {
        myLibrary.close();
        AccessTest::TearDown();
    }

    // The names of the tags a condition selects, and the SELECT it ran.
    std::pair<std::string, std::vector<std::string>> select(Selection& aSelection) {
        std::string names;
        while (aSelection.next()) {
            names += std::string(names.empty() ? "" : ",") +
                     static_cast<const char*>(((Tag*)aSelection.value())->getName());
        }
        return {names, traced()};
    }

    Library myLibrary;
};

TEST_F(AccessSelectionTest, ASelectionWithoutConditionReadsTheClassTable) {
    Selection all(myLibrary.getTagClass());
    const auto [names, texts] = select(all);
    EXPECT_EQ(names, "plain,a?b's,t.x");
    EXPECT_EQ(texts, std::vector<std::string>{
                         "SELECT t.KovObjectID, t.KovVersion, t.[Name], t.Active FROM Tag t "});
}

TEST_F(AccessSelectionTest, QuotesAndQuestionMarksStayInsideTheirLiteral) {
    Selection odd(myLibrary.getTagClass());
    odd.where(odd["Name"] == "a?b's");
    odd.orderBy(odd["Name"], false);
    const auto [names, texts] = select(odd);
    EXPECT_EQ(names, "a?b's");
    EXPECT_EQ(texts, std::vector<std::string>{
                         "SELECT t.KovObjectID, t.KovVersion, t.[Name], t.Active FROM Tag t WHERE "
                         "t.[Name] = 'a?b''s' ORDER BY t.[Name] DESC "});

    Selection sneaky(myLibrary.getTagClass());
    sneaky.where(sneaky["Name"] == "x' OR 'a' = 'a");
    EXPECT_EQ(select(sneaky).first, "");
}

// SQLite cannot read Access's date literal: the text is checked as Access
// gets it, and the database's refusal arrives as SELFAIL after both texts
// were traced.
TEST_F(AccessSelectionTest, ATimestampIsComparedWithAnAccessDateLiteral) {
    Selection published(myLibrary.getBookClass());
    published.where(published["Published"] == Timestamp(1965, 8, 1, 12, 30, 5));
    try {
        published.next();
        ADD_FAILURE() << "SQLite read an Access date literal";
    } catch (const Kov::Exception& e) {
        EXPECT_STREQ(e.getCode(), "SELFAIL");
        EXPECT_STREQ(e.getContext(), "Selection::next");
    }
    const std::vector<std::string> texts = traced();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0].rfind("SELECT t.KovObjectID, t.KovVersion, t.Title, ", 0), 0u) << texts[0];
    EXPECT_NE(texts[0].find(" FROM Book t WHERE t.Published = #08/01/1965 12:30:05# "),
              std::string::npos)
        << texts[0];
    EXPECT_EQ(texts[1].rfind("ERROR IN ", 0), 0u) << texts[1];
}

// Ids are unique in a store: a row moved under the id of an object of
// another class (an unrelated class, or a subclass under its base class's
// table) is damage.  The selection refuses it naming the id and both
// classes, and the object that holds the id is neither read from the row
// nor handed out as one of the selected class.
TEST_F(AccessSelectionTest, ARowWhoseIdAnotherClassHoldsIsRefusedAsDamage) {
    struct Case {
        const char* label;
        Class* holderClass;
        Class* rowClass;
    };
    const std::vector<Case> cases = {
        {"an unrelated class", myLibrary.getShelfClass(), myLibrary.getTagClass()},
        {"a subclass", myLibrary.getRareBookClass(), myLibrary.getBookClass()},
    };
    Kov::MsxsDriver& other = openDriver();
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        myLibrary.startTransaction();
        Pointer<Instance> holder(each.holderClass->newInstance());
        kovtest::clearFields(holder.getInstance());
        Pointer<Instance> moved(each.rowClass->newInstance());
        kovtest::clearFields(moved.getInstance());
        myLibrary.commit();
        const unsigned long id = holder->getObjectID();
        const unsigned long version = holder->getVersion();
        const std::string table = static_cast<const char*>(each.rowClass->getName());
        other.execute(("UPDATE " + table + " SET KovObjectID = " + std::to_string(id) +
                       " WHERE KovObjectID = " + std::to_string(moved->getObjectID()))
                          .c_str(),
                      false);
        ASSERT_TRUE(other.commit()) << other.getErrorMessage();

        const std::string refusal = "MSACCESS DRIVER: The store is damaged: the object id " +
                                    std::to_string(id) + " is held by the classes " + table +
                                    " and " +
                                    static_cast<const char*>(each.holderClass->getName()) +
                                    "; the selection of " + table + " is refused";
        for (const bool returning : {false, true}) {
            SCOPED_TRACE(returning ? "a returning handler" : "the default handler");
            kovtest::RaisedLog log(returning);
            Selection all(each.rowClass);
            try {
                while (all.next()) {
                    ASSERT_NE(all.value(), nullptr);
                    EXPECT_TRUE(all.value()->getClass()->isA(each.rowClass));
                }
                EXPECT_TRUE(returning) << "no refusal";
            } catch (const Kov::Exception&) {
                EXPECT_FALSE(returning);
            }
            ASSERT_EQ(log.raised.size(), 1u);
            EXPECT_EQ(log.raised[0].code, "SELFAIL");
            EXPECT_EQ(log.raised[0].context, "Selection::next");
            EXPECT_EQ(log.raised[0].message, refusal);
            EXPECT_EQ(myLibrary.get(id), holder.getInstance());
            EXPECT_EQ(holder->getVersion(), version);
        }
    }
}

// A cursor whose SELECT the database refuses, or one of whose rows cannot
// be read (a text where the Cover's bytes belong, which the database cannot
// turn into bytes), raises SELFAIL.  Should an installed handler return,
// the cursor is at its end: it hands out no object for the row (neither
// the one before nor the half-read one) and no later row, and raises
// nothing more.
TEST_F(AccessSelectionTest, AFailedCursorIsAtItsEndAlsoWhenTheHandlerReturns) {
    myLibrary.startTransaction();
    for (const char* title : {"before", "unreadable", "after"}) {
        Book* book = (Book*)myLibrary.getBookClass()->newInstance();
        kovtest::clearFields(book);
        book->setTitle(title);
    }
    myLibrary.commit();
    Kov::MsxsDriver& other = openDriver();
    other.execute("UPDATE Book SET Cover = 'X''zz''' WHERE Title = 'unreadable'", false);
    ASSERT_TRUE(other.commit()) << other.getErrorMessage();

    Selection books(myLibrary.getBookClass());
    Kov::AssociatedClass snapshot(books);
    std::unique_ptr<Kov::SelectionDefinition> definition(myLibrary.defineSelection(&snapshot));
    kovtest::RaisedLog log(true);
    std::unique_ptr<Kov::DBDriverSelection> cursor(
        myLibrary.fetch(myLibrary.getBookClass(), definition.get()));
    ASSERT_TRUE(cursor->next());
    EXPECT_EQ(((Book*)cursor->value())->getTitle(), "before");
    EXPECT_FALSE(cursor->next());
    EXPECT_EQ(cursor->value(), nullptr);
    EXPECT_FALSE(cursor->next()) << "the cursor is at its end";
    EXPECT_EQ(cursor->value(), nullptr);
    EXPECT_EQ(log.codes(), (std::vector<std::string>{"ODBCLib", "SELFAIL"}));

    // SQLite refuses Access's date literal.
    cursor.reset();
    log.raised.clear();
    Selection published(myLibrary.getBookClass());
    published.where(published["Published"] == Timestamp(1965, 8, 1, 12, 30, 5));
    Kov::AssociatedClass dated(published);
    definition.reset(myLibrary.defineSelection(&dated));
    cursor.reset(myLibrary.fetch(myLibrary.getBookClass(), definition.get()));
    EXPECT_EQ(log.codes(), (std::vector<std::string>{"ODBCLib", "SELFAIL"}));
    EXPECT_FALSE(cursor->next());
    EXPECT_EQ(cursor->value(), nullptr);
    EXPECT_EQ(log.codes().size(), 2u) << "nothing more is raised";
}

// A definition whose condition added tables that may repeat a row.
class JoinedDefinition : public Kov::MsxsSelectionDefinition {
public:
    explicit JoinedDefinition(Kov::AssociatedClass* anAssociated)
        : MsxsSelectionDefinition(anAssociated) {
        myFrom = ", Writes a0";
        myWhere = " WHERE t.KovObjectID = a0.authors_Item AND t.Title = 't.Title'";
        myOrderBy = "ORDER BY t.Title, t.Code DESC, ";
        myJoined = true;
    }
};

TEST_F(AccessSelectionTest, AJoinedSelectionSortsTheOuterSelectAndKeepsLiterals) {
    Selection selection(myLibrary.getBookClass());
    Kov::AssociatedClass books(selection);
    JoinedDefinition definition(&books);
    EXPECT_EQ(std::string(Kov::MsxsDriverSelection::selectText(myLibrary.getBookClass(),
                                                                &definition))
                  .substr(std::string("SELECT t.KovObjectID, t.KovVersion, t.Title, t.Code, "
                                      "t.borrower_Loans, t.shelf_Holds, t.Pages, t.Copies, "
                                      "t.Serial, t.Price, t.Weight, t.Available, t.Published, "
                                      "t.Notes, t.Cover")
                              .size()),
              " FROM Book t WHERE t.KovObjectID IN (SELECT d.KovObjectID FROM Book d, Writes a0 "
              "WHERE d.KovObjectID = a0.authors_Item AND d.Title = 't.Title' ) ORDER BY "
              "t.Title, t.Code DESC ");
}

}  // namespace

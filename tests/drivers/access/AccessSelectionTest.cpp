// Selections on the Access store: the SELECT texts (what every store must
// select is in the conformance suite), values that cannot leave their
// literal, the Timestamp literal Access reads, and the text of a selection
// whose condition joins tables.
#include "AccessTestSupport.h"

#include "tests/drivers/files/FieldAccess.h"
#include "tests/drivers/files/LibraryModel.h"

#include <drivers/access/MsxsSelection.h>

#include <db/AssociatedClass.h>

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
                         "SELECT t.KovObjectID, t.KovVersion, t.Name, t.Active FROM Tag t "});
}

TEST_F(AccessSelectionTest, QuotesAndQuestionMarksStayInsideTheirLiteral) {
    Selection odd(myLibrary.getTagClass());
    odd.where(odd["Name"] == "a?b's");
    odd.orderBy(odd["Name"], false);
    const auto [names, texts] = select(odd);
    EXPECT_EQ(names, "a?b's");
    EXPECT_EQ(texts, std::vector<std::string>{
                         "SELECT t.KovObjectID, t.KovVersion, t.Name, t.Active FROM Tag t WHERE "
                         "t.Name = 'a?b''s' ORDER BY t.Name DESC "});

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

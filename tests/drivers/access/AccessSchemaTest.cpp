// The storage the Access driver makes for a model: tables, indices, views
// and link tables, and what an upgrade does with a table that holds rows.
#include "AccessModels.h"
#include "AccessTestSupport.h"

#include "tests/drivers/files/FieldAccess.h"
#include "tests/drivers/files/RenamingModel.h"
#include "tests/support/TextPieces.h"

#include <drivers/sqlsupport/SqlTableReplacement.h>
#include <drivers/sqlsupport/SqlValueLoss.h>

#include <algorithm>

namespace {

using accesstest::AccessTest;

using accesstest::contains;
using accesstest::joined;

// The storage texts of the first open of the library, in order (the
// reads and writes of kovmodel left out): a table per concrete class with
// its indices, a view per class with subclasses (a view that does not read
// is dropped first, whether it is there or not), the link table of the
// many-to-many association; the associations with a one end have no table.
const char* const theLibrarySchema =
    "select distinct 1 from Shelf\n"
    "select distinct 1 from Shelf_kovn\n"
    "CREATE TABLE Shelf(KovObjectID INTEGER NOT NULL,KovVersion INTEGER NOT NULL,"
    "Label VARCHAR(10) NULL)\n"
    "CREATE UNIQUE INDEX Shelf_pk ON Shelf(KovObjectID)\n"
    "select distinct 1 from Book\n"
    "select distinct 1 from Book_kovn\n"
    "CREATE TABLE Book(KovObjectID INTEGER NOT NULL,KovVersion INTEGER NOT NULL,"
    "Title VARCHAR(40) NULL,Code INTEGER NOT NULL,borrower_Loans INTEGER NOT NULL,"
    "shelf_Holds INTEGER NOT NULL,Pages INTEGER NOT NULL,Copies INTEGER NOT NULL,"
    "Serial INTEGER NOT NULL,Price DOUBLE NOT NULL,Weight SINGLE NOT NULL,"
    "Available BIT NOT NULL,Published TIMESTAMP NOT NULL,Notes LONGTEXT NULL,"
    "Cover LONGBINARY NULL)\n"
    "CREATE UNIQUE INDEX Book_pk ON Book(KovObjectID)\n"
    "CREATE INDEX Book_Loans ON Book (borrower_Loans)\n"
    "CREATE INDEX Book_Holds ON Book (shelf_Holds)\n"
    "select distinct 1 from RareBook\n"
    "select distinct 1 from RareBook_kovn\n"
    "CREATE TABLE RareBook(KovObjectID INTEGER NOT NULL,KovVersion INTEGER NOT NULL,"
    "Title VARCHAR(40) NULL,Code INTEGER NOT NULL,borrower_Loans INTEGER NOT NULL,"
    "shelf_Holds INTEGER NOT NULL,Pages INTEGER NOT NULL,Copies INTEGER NOT NULL,"
    "Serial INTEGER NOT NULL,Price DOUBLE NOT NULL,Weight SINGLE NOT NULL,"
    "Available BIT NOT NULL,Published TIMESTAMP NOT NULL,Notes LONGTEXT NULL,"
    "Cover LONGBINARY NULL,Estimate DOUBLE NOT NULL)\n"
    "CREATE UNIQUE INDEX RareBook_pk ON RareBook(KovObjectID)\n"
    "CREATE INDEX RareBook_Loans ON RareBook (borrower_Loans)\n"
    "CREATE INDEX RareBook_Holds ON RareBook (shelf_Holds)\n"
    "select distinct 1 from Tag\n"
    "select distinct 1 from Tag_kovn\n"
    "CREATE TABLE Tag(KovObjectID INTEGER NOT NULL,KovVersion INTEGER NOT NULL,"
    "[Name] VARCHAR(30) NULL,Active BIT NOT NULL)\n"
    "CREATE UNIQUE INDEX Tag_pk ON Tag(KovObjectID)\n"
    "select distinct 1 from Member\n"
    "select distinct 1 from Member_kovn\n"
    "CREATE TABLE Member(KovObjectID INTEGER NOT NULL,KovVersion INTEGER NOT NULL,"
    "[Name] VARCHAR(30) NULL,mentor_Mentoring INTEGER NOT NULL)\n"
    "CREATE UNIQUE INDEX Member_pk ON Member(KovObjectID)\n"
    "CREATE INDEX Member_Mentoring ON Member (mentor_Mentoring)\n"
    "select distinct 1 from Author\n"
    "select distinct 1 from Author_kovn\n"
    "CREATE TABLE Author(KovObjectID INTEGER NOT NULL,KovVersion INTEGER NOT NULL,"
    "[Name] VARCHAR(30) NULL)\n"
    "CREATE UNIQUE INDEX Author_pk ON Author(KovObjectID)\n"
    "select distinct 1 from Item_C\n"
    "DROP VIEW Item_C\n"
    "CREATE VIEW Item_C AS SELECT KovObjectID, KovVersion, Title, Code, borrower_Loans, "
    "shelf_Holds FROM Book UNION ALL SELECT KovObjectID, KovVersion, Title, Code, "
    "borrower_Loans, shelf_Holds FROM RareBook\n"
    "select distinct 1 from Book_C\n"
    "DROP VIEW Book_C\n"
    "CREATE VIEW Book_C AS SELECT KovObjectID, KovVersion, Title, Code, borrower_Loans, "
    "shelf_Holds, Pages, Copies, Serial, Price, Weight, Available, Published, Notes, "
    "Cover FROM Book UNION ALL SELECT KovObjectID, KovVersion, Title, Code, "
    "borrower_Loans, shelf_Holds, Pages, Copies, Serial, Price, Weight, Available, "
    "Published, Notes, Cover FROM RareBook\n"
    "select distinct 1 from Writes\n"
    "select distinct 1 from Writes_kovn\n"
    "CREATE TABLE Writes(authors_Item INTEGER NOT NULL, works_Author INTEGER NOT NULL)\n"
    "CREATE UNIQUE INDEX Writes_pk ON Writes (authors_Item,works_Author)\n"
    "CREATE INDEX Writes_authors ON Writes (authors_Item)\n"
    "CREATE INDEX Writes_works ON Writes (works_Author)\n";

TEST_F(AccessTest, TheLibrarysStorageIsMadeByTheseTexts) {
    Library library;
    openModel(library);
    library.close();
    std::vector<std::string> storage;
    std::vector<std::string> versions;
    const std::vector<std::string> all = traced();
    for (const std::string& text : all) {
        (text.find(" kovmodel") == std::string::npos ? storage : versions).push_back(text);
    }
    // The upgrade is recorded as under way before its first change, and the
    // record goes with the model's new version.
    const auto marked =
        std::find(all.begin(), all.end(),
                  "INSERT INTO kovmodel(name,object,version) VALUES('Library','UPGRADE',1)");
    EXPECT_LT(marked, std::find(all.begin(), all.end(), "CREATE TABLE Shelf(KovObjectID INTEGER "
                                                        "NOT NULL,KovVersion INTEGER NOT NULL,"
                                                        "Label VARCHAR(10) NULL)"));
    // The trace reaches the driver before it opens: the bootstrap of the
    // new file comes first (its kovmodel texts are among the versions).
    EXPECT_EQ(joined(storage), std::string("select distinct 1 from kovobjectid\n"
                                           "CREATE TABLE kovobjectid(id INTEGER NOT NULL)\n"
                                           "CREATE UNIQUE INDEX kovobjectid_ind ON "
                                           "kovobjectid(id)\n"
                                           "INSERT INTO kovobjectid(id) VALUES(1)\n") +
                                   theLibrarySchema);
    // Every class, then the model, recorded at its version.
    EXPECT_TRUE(contains(
        versions, "INSERT INTO kovmodel(name,object,version) VALUES('Item','CLASS',1)"));
    ASSERT_GE(versions.size(), 2u);
    EXPECT_EQ(versions[versions.size() - 2],
              "INSERT INTO kovmodel(name,object,version) VALUES('Library','MODEL',1)");
    EXPECT_EQ(versions.back(), "DELETE FROM kovmodel WHERE name = 'Library' AND object = 'UPGRADE'");
}

TEST_F(AccessTest, TextsUpTo255AreVarcharAndModelIndicesAreNumberedUpTheSuperclasses) {
    Notes notes;
    openModel(notes);
    notes.close();
    const std::vector<std::string> texts = traced();
    for (const char* text : {
             "CREATE TABLE [Note](KovObjectID INTEGER NOT NULL,KovVersion INTEGER NOT NULL,Brief "
             "VARCHAR(255) NULL,Lengthy LONGTEXT NULL,[Open] LONGTEXT NULL,Tiny VARCHAR(1) NULL)",
             "create unique index Note1 on [Note](Tiny)",
             "create index Note2 on [Note](Brief, Tiny)",
             "create index Reminder1 on Reminder(Priority)",
             "create unique index Reminder2 on Reminder(Tiny)",
             "create index Reminder3 on Reminder(Brief, Tiny)",
             "CREATE VIEW Note_C AS SELECT KovObjectID, KovVersion, Brief, Lengthy, [Open], Tiny "
             "FROM [Note] UNION ALL SELECT KovObjectID, KovVersion, Brief, Lengthy, [Open], Tiny "
             "FROM Reminder",
         }) {
        EXPECT_TRUE(contains(texts, text)) << text << "\nnot in\n" << joined(texts);
    }
}

TEST_F(AccessTest, AOneToOneAssociationOfAClassWithItselfGetsTwoIndices) {
    unsigned long husband = 0;
    {
        Couples couples;
        openModel(couples);
        const std::vector<std::string> texts = traced();
        EXPECT_TRUE(contains(texts, "CREATE INDEX Person_Marriage ON Person (husband_Marriage)"))
            << joined(texts);
        EXPECT_TRUE(contains(texts, "CREATE INDEX Person_Marriage_wife ON Person (wife_Marriage)"))
            << joined(texts);
        couples.startTransaction();
        Person* him = (Person*)couples.myPersonClass->newInstance();
        kovtest::clearFields(him);
        him->setName("Philemon");
        Person* her = (Person*)couples.myPersonClass->newInstance();
        kovtest::clearFields(her);
        her->setName("Baucis");
        him->setwife(her);
        couples.commit();
        husband = him->getObjectID();
        couples.close();
    }
    Couples couples;
    openModel(couples, false);
    Person* him = (Person*)couples.getInstance(husband, couples.myPersonClass);
    ASSERT_NE(him, nullptr);
    ASSERT_NE(him->getwife(), nullptr);
    EXPECT_EQ(him->getwife()->getName(), String("Baucis"));
    EXPECT_EQ(him->getwife()->gethusband(), him);
    couples.close();
}

// The probe of a table tells the database's answer that there is none
// (Access's SQLSTATE for it) from any other failure, which it throws: it
// tells nothing of the table.
TEST_F(AccessTest, AProbeTellsAMissingTableFromAnyOtherFailure) {
    Kov::MsxsDriver& driver = openDriver();
    EXPECT_TRUE(driver.tableExists("kovmodel"));
    EXPECT_FALSE(driver.tableExists("Missing"));
    driver.execute("CREATE TABLE Old(Gone INTEGER, Kept INTEGER)", false);
    driver.execute("CREATE VIEW Unreadable AS SELECT Gone FROM Old", false);
    driver.execute("DROP TABLE Old", false);
    driver.execute("CREATE TABLE Old(Kept INTEGER)", false);
    try {
        driver.tableExists("Unreadable");
        ADD_FAILURE() << "a view naming a column that went reads as a table";
    } catch (const Kov::Exception& failure) {
        EXPECT_NE(std::string(failure.getMessage()).find("no such column: Gone"),
                  std::string::npos)
            << failure.asString();
    }
}

// An upgrade that changes a table under a view can leave the old view
// unreadable (it names a table or a column that went): the view is made
// anew all the same.
TEST_F(AccessTest, AViewThatNoLongerReadsIsMadeAnew) {
    const struct {
        const char* label;
        const char* tableAfter;  // what stands under the view's name for its table
    } cases[] = {{"the table under it went", nullptr},
                 {"a column it names went", "CREATE TABLE Old(Kept INTEGER)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Library library;
        openModel(library, false);
        Kov::MsxsDriver& driver = openDriver();
        driver.execute("DROP VIEW Item_C", false);
        driver.execute("CREATE TABLE Old(Gone INTEGER, Kept INTEGER)", false);
        driver.execute("CREATE VIEW Item_C AS SELECT Gone FROM Old", false);
        driver.execute("DROP TABLE Old", false);
        if (c.tableAfter != nullptr) driver.execute(c.tableAfter, false);

        EXPECT_TRUE(driver.createView(library.getClasses().get("Item")))
            << driver.getErrorMessage();
        EXPECT_EQ(driver.columnsOf("Item_C").size(), 6u);
        if (c.tableAfter != nullptr) driver.execute("DROP TABLE Old", false);
        EXPECT_TRUE(driver.commit());
        library.close();
    }
}

TEST_F(AccessTest, AnUpgradeKeepsTheStoredObjectsAndLinks) {
    {
        Library library;
        openModel(library, false);
        library.startTransaction();
        Tag* tag = (Tag*)library.getTagClass()->newInstance();
        kovtest::clearFields(tag);
        tag->setName("kept");
        tag->setActive(true);
        Book* book = (Book*)library.getBookClass()->newInstance();
        kovtest::clearFields(book);
        book->setTitle("Dune");
        Author* frank = (Author*)library.getAuthorClass()->newInstance();
        kovtest::clearFields(frank);
        frank->setName("Frank");
        frank->addworks(book);
        library.commit();
        library.close();
    }
    LibraryV2 upgraded;
    openModel(upgraded);
    const std::vector<std::string> texts = traced();
    // The upgrade is recorded as under way before its first change, and the
    // rows of every table made anew as aside in its copy from before the
    // table is dropped until the copy is; both records go with it.
    const auto at = [&](const std::string& aText) {
        return std::find(texts.begin(), texts.end(), aText) - texts.begin();
    };
    const long marked =
        at("INSERT INTO kovmodel(name,object,version) VALUES('Library','UPGRADE',2)");
    ASSERT_LT(marked, static_cast<long>(texts.size())) << joined(texts);
    int remade = 0;
    for (long i = 0; i < static_cast<long>(texts.size()); ++i) {
        const std::string& text = texts[i];
        if (text.rfind("SELECT", 0) == 0 || text.rfind("select", 0) == 0) continue;
        EXPECT_GE(i, marked) << text;
        const std::string drop = "DROP TABLE ";
        if (text.rfind(drop, 0) != 0 || text.find("_kovn") != std::string::npos) continue;
        const std::string table = text.substr(drop.size());
        // Only a table made anew has a copy (a view goes by DROP TABLE
        // first, too).
        const bool copied = std::any_of(texts.begin(), texts.end(), [&](const std::string& each) {
            return each.rfind("CREATE TABLE " + table + "_kovn(", 0) == 0;
        });
        if (!copied) continue;
        ++remade;
        EXPECT_LT(at("INSERT INTO kovmodel(name,object,version) VALUES('" + table +
                     "','ROWSASIDE',2)"),
                  i)
            << table;
        const long copyDropped = at(drop + table + "_kovn");
        EXPECT_GT(copyDropped, i) << table;
        EXPECT_GT(at("DELETE FROM kovmodel WHERE name = '" + table + "' AND object = 'ROWSASIDE'"),
                  copyDropped)
            << table;
    }
    EXPECT_GT(remade, 0) << joined(texts);
    EXPECT_EQ(texts.back(), "DELETE FROM kovmodel WHERE name = 'Library' AND object = 'UPGRADE'");
    // SQLite keeps views apart from tables: the view goes by DROP VIEW.
    EXPECT_TRUE(contains(texts, "DROP VIEW Item_C")) << joined(texts);
    EXPECT_TRUE(contains(texts, "CREATE TABLE Tag_kovn(KovObjectID INTEGER NOT NULL,"
                                "KovVersion INTEGER NOT NULL,[Name] VARCHAR(30) NULL,Active BIT NOT "
                                "NULL,Color VARCHAR(10) NULL)"))
        << joined(texts);

    Selection tags(upgraded.myTagClass);
    ASSERT_TRUE(tags.next());
    TagV2* tag = (TagV2*)tags.value();
    EXPECT_EQ(tag->getName(), String("kept"));
    EXPECT_TRUE(tag->getActive());
    EXPECT_EQ(tag->getColor(), String(""));
    EXPECT_FALSE(tags.next());

    Selection authors(upgraded.getClasses().get("Author"));
    ASSERT_TRUE(authors.next());
    Author* frank = (Author*)authors.value();
    ASSERT_EQ(frank->getworks().size(), 1);
    EXPECT_EQ(frank->getworks().at(0)->getTitle(), String("Dune"));
    upgraded.close();
}

// A ware of the first declaration of Pricing, stored in aModel (open), the
// store's object anID.
void storeWare(Pricing& aModel, double aPrice, const char* aLabel, long aStock,
               unsigned long anID = 1) {
    aModel.startTransaction();
    Ware* ware = static_cast<Ware*>(aModel.myWareClass->newInstance());
    ware->setPrice(aPrice);
    ware->setLabel(aLabel);
    ware->setStock(aStock);
    aModel.commit();
    ASSERT_EQ(ware->getObjectID(), anID);
}

// Four wares stored in aModel (open), the store's objects 1 to 4: ware i
// costs i, is labelled "wi" and has i in stock.
void storeFourWares(Pricing& aModel) {
    for (int i = 1; i <= 4; ++i) {
        const std::string label = "w" + std::to_string(i);
        ASSERT_NO_FATAL_FAILURE(storeWare(aModel, i, label.c_str(), i, i));
    }
}

// Stores of Pricing that an upgrade to its second declaration left, or
// something else changed.
class AccessLeftUpgradeTest : public AccessTest {
protected:
    // A new store in the file aName, four wares stored by the first
    // declaration (storeFourWares), then changed by someTexts.
    void makeStoreLeftSo(const std::string& aName, const std::vector<std::string>& someTexts) {
        myFile = myDirectory.file(aName);
        {
            Pricing first(1);
            openModel(first, false);
            ASSERT_NO_FATAL_FAILURE(storeFourWares(first));
            first.close();
        }
        Kov::MsxsDriver& driver = openDriver();
        for (const std::string& text : someTexts) driver.execute(text.c_str(), false);
        ASSERT_TRUE(driver.commit());
        driver.close();
    }
};

// The one ware stored, as aModel (open) reads it.
Ware* theWare(Pricing& aModel) {
    Selection wares(aModel.myWareClass);
    EXPECT_TRUE(wares.next());
    Ware* ware = static_cast<Ware*>(wares.value());
    EXPECT_FALSE(wares.next());
    return ware;
}

// Values whose type changes are converted where they survive: a double
// without a fraction into an int, a short text into a shorter String, a
// positive long into an unsigned.  One that does not survive refuses the
// upgrade, naming the class, the field, the object and its value, and
// leaves the store as it was: the old declaration reads it back unchanged.
TEST_F(AccessTest, ATypeChangeConvertsTheValuesThatSurviveAndRefusesTheOthers) {
    const struct {
        double price;
        const char* label;
        long stock;
        const char* refusal;  // null: the upgrade goes through
    } cases[] = {
        {12, "fits", 4, nullptr},
        {9.99, "fits", 4, "the field Price of object 1 holds 9.99, which an int can not keep"},
        {12, "too long", 4,
         "the field Label of object 1 holds \"too long\", which a String(5) can not keep"},
        {12, "fits", -4,
         "the field Stock of object 1 holds -4, which an unsigned int can not keep"},
    };
    int file = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal != nullptr ? c.refusal : "survives");
        myFile = myDirectory.file("pricing" + std::to_string(++file) + ".mdb");
        {
            Pricing first(1);
            openModel(first, false);
            ASSERT_NO_FATAL_FAILURE(storeWare(first, c.price, c.label, c.stock));
            first.close();
        }
        Pricing second(2);
        if (c.refusal == nullptr) {
            openModel(second, false);
            Ware* ware = theWare(second);
            ASSERT_NE(ware, nullptr);
            EXPECT_EQ(ware->getWholePrice(), 12);
            EXPECT_EQ(ware->getLabel(), String("fits"));
            EXPECT_EQ(ware->getUnsignedStock(), 4u);
            second.close();
            continue;
        }
        try {
            openModel(second, false);
            ADD_FAILURE() << "the upgrade went through";
        } catch (const Kov::Exception& refused) {
            EXPECT_STREQ(refused.getCode(), "CRECLS");
            EXPECT_EQ(std::string(refused.getMessage()),
                      "MSACCESS DRIVER: the class Ware can not be upgraded to version 2: " +
                          std::string(c.refusal) +
                          "; the store is left as it is: change or remove those values with a "
                          "program of the store's version, or declare a type that keeps them, "
                          "then open the store again");
        }
        second.close();
        Pricing again(1);
        openModel(again, false);
        Ware* ware = theWare(again);
        ASSERT_NE(ware, nullptr);
        EXPECT_EQ(ware->getPrice(), c.price);
        EXPECT_EQ(ware->getLabel(), String(c.label));
        EXPECT_EQ(ware->getStock(), c.stock);
        again.close();
    }
}

// The wares the store holds, as aModel (open, either declaration) reads
// them: "<id> <label>" each, in the order of their ids.
std::vector<std::string> waresIn(Pricing& aModel) {
    std::vector<std::pair<unsigned long, std::string>> found;
    Selection wares(aModel.myWareClass);
    while (wares.next()) {
        const Ware* ware = static_cast<Ware*>(wares.value());
        found.emplace_back(ware->getObjectID(), static_cast<const char*>(ware->getLabel()));
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> texts;
    for (const auto& each : found) texts.push_back(std::to_string(each.first) + " " + each.second);
    return texts;
}

// What an upgrade that stopped half-way left is settled from the records
// the store keeps of it, never from the number of rows.  Access renames no
// table: the rows go into Ware_kovn, Ware is made anew and they come back;
// the upgrade is recorded as under way before its first change, and the
// rows as aside in Ware_kovn before Ware is dropped.  Each state is made
// on the store of the first declaration (wares 1 to 4), as a database that
// keeps schema changes past a failure leaves it:
//   - unrecorded, a copy beside the table never got in, and the table is
//     the truth: an older program is not refused, and what it changes
//     meanwhile (wares 2 and 3 removed, 1 relabelled, 5 added) is what the
//     new program finds, however many rows the copy holds;
//   - with the records, the copy holds the rows: the older program is
//     refused, and the new one takes them from the copy (a table made anew
//     beside it, empty or not, goes);
//   - a copy alone that no record explains is refused and left as it is.
TEST_F(AccessLeftUpgradeTest, WhatAnInterruptedUpgradeLeftIsSettledByTheRecordsAlone) {
    const char* const columns =
        "(KovObjectID INTEGER NOT NULL,KovVersion INTEGER NOT NULL,Price "
        "DOUBLE NOT NULL,Label VARCHAR(20) NULL,Stock INTEGER NOT NULL)";
    const std::string copy = std::string("CREATE TABLE Ware_kovn") + columns;
    const std::string fill = "INSERT INTO Ware_kovn SELECT * FROM Ware";
    const std::string anew = std::string("CREATE TABLE Ware") + columns;
    const std::vector<std::string> records = {
        "INSERT INTO kovmodel(name,object,version) VALUES('Pricing','UPGRADE',2)",
        "INSERT INTO kovmodel(name,object,version) VALUES('Ware','ROWSASIDE',2)"};
    const std::vector<std::string> stored = {"1 w1", "2 w2", "3 w3", "4 w4"};
    const std::vector<std::string> changed = {"1 new", "4 w4", "5 w5"};
    const struct {
        const char* state;
        std::vector<std::string> leave;  // what the stopped upgrade left
        bool recorded;
        // What the second declaration finds; empty: its upgrade is refused.
        std::vector<std::string> found;
    } cases[] = {
        {"an empty copy beside the table", {copy}, false, changed},
        {"a full copy beside the table", {copy, fill}, false, changed},
        {"the copy alone", {copy, fill, "DROP TABLE Ware"}, true, stored},
        {"the copy beside the table made anew, empty",
         {copy, fill, "DROP TABLE Ware", anew}, true, stored},
        {"the copy beside the table made anew with a row",
         {copy, fill, "DROP TABLE Ware", anew,
          "INSERT INTO Ware SELECT * FROM Ware_kovn WHERE KovObjectID = 1"},
         true, stored},
        {"the table made anew with its rows, the copy dropped",
         {copy, fill, "DROP TABLE Ware", anew, "INSERT INTO Ware SELECT * FROM Ware_kovn",
          "DROP TABLE Ware_kovn"},
         true, stored},
        {"the copy alone, unrecorded", {copy, fill, "DROP TABLE Ware"}, false, {}},
    };
    int file = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        std::vector<std::string> leave = c.leave;
        if (c.recorded) leave.insert(leave.end(), records.begin(), records.end());
        ASSERT_NO_FATAL_FAILURE(makeStoreLeftSo("left" + std::to_string(++file) + ".mdb", leave));
        // (A store without Ware is no store the older program can read.)
        if (!c.found.empty()) {
            Pricing older(1);
            try {
                openModel(older, false);
                EXPECT_FALSE(c.recorded) << "the older program opened the store";
                EXPECT_EQ(waresIn(older), stored);
                older.startTransaction();
                Selection wares(older.myWareClass);
                while (wares.next()) {
                    Ware* ware = static_cast<Ware*>(wares.value());
                    if (ware->getObjectID() == 1) ware->setLabel("new");
                    if (ware->getObjectID() == 2 || ware->getObjectID() == 3) ware->remove();
                }
                older.commit();
                ASSERT_NO_FATAL_FAILURE(storeWare(older, 5, "w5", 5, 5));
            } catch (const Kov::Exception& refused) {
                EXPECT_TRUE(c.recorded) << refused.asString();
                EXPECT_STREQ(refused.getCode(), "DBOPENERR");
            }
            older.close();
        }
        Pricing second(2);
        try {
            openModel(second, false);
            EXPECT_FALSE(c.found.empty()) << "the upgrade went through";
            EXPECT_EQ(waresIn(second), c.found);
        } catch (const Kov::Exception& refused) {
            EXPECT_TRUE(c.found.empty()) << refused.asString();
            EXPECT_EQ(std::string(refused.getMessage()),
                      "MSACCESS DRIVER: the class Ware can not be upgraded to version 2: "
                      "Ware_kovn is there without Ware, and the store records no upgrade that "
                      "left it; it is left as it is: if it holds the rows of Ware, make it Ware "
                      "(SELECT * INTO Ware FROM Ware_kovn, then DROP TABLE Ware_kovn); if not, "
                      "drop it (DROP TABLE Ware_kovn); then open the store again with this "
                      "program, which upgrades Ware");
        }
        second.close();
        Kov::MsxsDriver& driver = openDriver();
        EXPECT_EQ(driver.tableExists("Ware_kovn"), c.found.empty());
        EXPECT_EQ(driver.getVersion("Ware", Kov::sqlRowsAsideKind), c.found.empty() && c.recorded ? 2 : 0);
        EXPECT_EQ(driver.getVersion("Pricing", Kov::DBDriver::UpgradeKind), 0);
        driver.close();
    }
}

// Each state an upgrade refuses says what to do, and doing it, with no
// hand on kovmodel, lets this program finish the upgrade: a copy that no
// record explains, dropped as the refusal says (the rows it held were no
// upgrade's); the rows recorded as held by a copy that is gone with the
// table, which is made anew empty as the refusal says, or restored from a
// backup.  (The refusal's way to keep a lone copy's rows, SELECT ... INTO,
// is Access SQL that SQLite lacks.)
TEST_F(AccessLeftUpgradeTest, EveryRefusedStateSaysWhatToDoAndDoingItLetsTheUpgradeFinish) {
    const char* const columns =
        "(KovObjectID INTEGER NOT NULL,KovVersion INTEGER NOT NULL,Price "
        "DOUBLE NOT NULL,Label VARCHAR(20) NULL,Stock INTEGER NOT NULL)";
    const std::vector<std::string> lone = {std::string("CREATE TABLE Ware_kovn") + columns,
                                           "INSERT INTO Ware_kovn SELECT * FROM Ware",
                                           "DROP TABLE Ware"};
    std::vector<std::string> gone = lone;
    gone.push_back("DROP TABLE Ware_kovn");
    gone.push_back("INSERT INTO kovmodel(name,object,version) VALUES('Pricing','UPGRADE',2)");
    gone.push_back("INSERT INTO kovmodel(name,object,version) VALUES('Ware','ROWSASIDE',2)");
    std::vector<std::string> restored = {std::string("CREATE TABLE Ware") + columns};
    for (int i = 1; i <= 4; ++i) {
        const std::string n = std::to_string(i);
        restored.push_back("INSERT INTO Ware(KovObjectID,KovVersion,Price,Label,Stock) VALUES(" +
                           n + ",1," + n + ",'w" + n + "'," + n + ")");
    }
    const std::string head = "MSACCESS DRIVER: the class Ware can not be upgraded to version 2: ";
    const struct {
        const char* state;
        std::vector<std::string> leave;
        std::string refusal;
        // The way forward: statements the refusal names between two of
        // its texts, or others.
        const char* from;
        const char* to;
        std::vector<std::string> remedy;
        std::vector<std::string> found;
    } cases[] = {
        {"a copy alone, unrecorded, dropped", lone,
         head + "Ware_kovn is there without Ware, and the store records no upgrade that left it",
         "if not, drop it (", "); then open", {}, {}},
        {"the rows aside in a copy gone with the table, the table made anew", gone,
         head + "the store records the rows of Ware as held by Ware_kovn, but neither table is "
                "there; nothing is made in their place: restore Ware from a backup taken "
                "before the upgrade, or, to go on without its rows, make it anew empty (",
         "make it anew empty (", "); then open", {}, {}},
        {"the rows aside in a copy gone with the table, the table restored", gone,
         head + "the store records the rows of Ware as held by Ware_kovn",
         nullptr, nullptr, restored, {"1 w1", "2 w2", "3 w3", "4 w4"}},
    };
    int file = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        ASSERT_NO_FATAL_FAILURE(
            makeStoreLeftSo("forward" + std::to_string(++file) + ".mdb", c.leave));
        std::string refusal;
        {
            Pricing second(2);
            try {
                openModel(second, false);
                ADD_FAILURE() << "the upgrade went through";
            } catch (const Kov::Exception& refused) {
                EXPECT_STREQ(refused.getCode(), "CRECLS");
                refusal = refused.getMessage();
            }
            second.close();
        }
        EXPECT_EQ(refusal.rfind(c.refusal, 0), 0u) << refusal;
        EXPECT_NE(refusal.find("; then open the store again with this program, which upgrades"),
                  std::string::npos)
            << refusal;
        std::vector<std::string> remedy = c.remedy;
        if (c.from != nullptr) remedy.push_back(kovtest::between(refusal, c.from, c.to));
        {
            Kov::MsxsDriver& driver = openDriver();
            for (const std::string& text : remedy) {
                ASSERT_FALSE(text.empty()) << refusal;
                driver.execute(text.c_str(), false);
            }
            ASSERT_TRUE(driver.commit());
            driver.close();
        }
        Pricing second(2);
        openModel(second, false);
        EXPECT_EQ(waresIn(second), c.found);
        second.close();
        Kov::MsxsDriver& driver = openDriver();
        EXPECT_FALSE(driver.tableExists("Ware_kovn"));
        EXPECT_EQ(driver.getVersion("Ware", Kov::sqlRowsAsideKind), 0);
        EXPECT_EQ(driver.getVersion("Pricing", Kov::DBDriver::UpgradeKind), 0);
        driver.close();
    }
}

// A class named like the copy an upgrade of another class makes (kept by
// another model in the same database, so both tables hold rows) is refused
// with the model that holds both, before anything changes: the upgrade of
// Ware would have taken the class's table Ware_kovn for its own copy and
// dropped it.  Both tables keep their rows.
TEST_F(AccessTest, AClassNamedLikeTheCopyOfAnotherIsRefusedAndBothTablesKeepTheirRows) {
    const auto store = [&](Wares& aModel, const char* aClass, const char* aLabel) {
        openModel(aModel, false);
        aModel.startTransaction();
        Ware* ware = static_cast<Ware*>(aModel.getClass(aClass)->newInstance());
        ware->setLabel(aLabel);
        aModel.commit();
        aModel.close();
    };
    const auto labels = [&](Wares& aModel, const char* aClass) {
        openModel(aModel, false);
        std::vector<std::string> read;
        Selection wares(aModel.getClass(aClass));
        while (wares.next()) {
            read.push_back(static_cast<const char*>(static_cast<Ware*>(wares.value())->getLabel()));
        }
        aModel.close();
        return read;
    };
    Wares shop("Shop", 1, {"Ware"});
    store(shop, "Ware", "kept");
    Wares copies("Copies", 1, {"Ware_kovn"});
    store(copies, "Ware_kovn", "beside");
    Wares both("Shop", 2, {"Ware", "Ware_kovn"});
    try {
        openModel(both);
        ADD_FAILURE() << "opened";
    } catch (const Kov::Exception& refusal) {
        EXPECT_STREQ(refusal.getCode(), "DEFERR");
        EXPECT_NE(std::string(refusal.getMessage())
                      .find("The copy an upgrade makes of the table of the class \"Ware\" and "
                            "the table of the class \"Ware_kovn\" would both be named Ware_kovn"),
                  std::string::npos)
            << refusal.getMessage();
    }
    EXPECT_TRUE(traced().empty());
    EXPECT_FALSE(both.isOpen());
    Wares shopAgain("Shop", 1, {"Ware"});
    EXPECT_EQ(labels(shopAgain, "Ware"), std::vector<std::string>{"kept"});
    Wares copiesAgain("Copies", 1, {"Ware_kovn"});
    EXPECT_EQ(labels(copiesAgain, "Ware_kovn"), std::vector<std::string>{"beside"});
}

// Access's own tests of the type check.  SQLite has no CSng, so a double
// that becomes a float is checked here by its text alone.
TEST_F(AccessTest, TheTypeCheckIsWrittenInAccessSql) {
    Kov::MsxsDriver& driver = openDriver();
    Kov::SqlDriverTables tables(driver, Kov::msxsTableDialect());
    Kov::SqlValueType real;
    real.kind = Kov::SqlValueKind::Real;
    EXPECT_EQ(std::string(Kov::sqlLossCondition(tables, {"W", real},
                                                Kov::sqlAttributeColumn<float>("W", "0"))),
              "CSng(W) <> W");
    EXPECT_EQ(std::string(Kov::sqlLossCondition(tables, {"L", Kov::sqlTextType(0)},
                                                Kov::sqlTextColumn("L", "''", 3))),
              "L LIKE '____%'");
    EXPECT_EQ(std::string(Kov::sqlLossCondition(tables, {"P", real},
                                                Kov::sqlAttributeColumn<int>("P", "0"))),
              "P <> ROUND(P, 0) OR P < -2147483648 OR P > 2147483647");
}

// What an upgrade keeps of links whose end was renamed.  A role or class
// is part of the name of the column that holds a link: a one-link column
// of a renamed role is a new column, 0 in every row, while the partner's
// own column (of a one-to-one association) keeps naming the object, which
// is then found from the partner's end only; a link table that lacks one
// of its end columns keeps no row.  A renamed class is a new, empty table
// beside the old one.
TEST_F(AccessTest, AnUpgradeKeepsTheLinksOfARenamedEndOnlyWhereItsColumnIsFoundByName) {
    const struct {
        int declaration;
        const char* flights;
    } cases[] = {
        {1, "Amy: P1 [R1 R2]; Ben: P2 [R2]; P1: Amy; P2: Ben; R1: [Amy]; R2: [Amy Ben]; "},
        // The pilots' plane column is new; the planes' own column still
        // names the pilots.  The link table lost the column of the pilots'
        // end and with it every row.
        {2, "Amy: - []; Ben: - []; P1: Amy; P2: Ben; R1: []; R2: []; "},
        // Airway is a new, empty table; the link table lost the column of
        // the routes' end.
        {3, "Amy: P1 []; Ben: P2 []; P1: Amy; P2: Ben; "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.declaration);
        myFile = myDirectory.file("airline" + std::to_string(c.declaration) + ".mdb");
        EXPECT_EQ(flightsAfterUpgrade(c.declaration,
                                      [&](Airline& aModel) { openModel(aModel, false); }),
                  c.flights);
    }
}

}  // namespace

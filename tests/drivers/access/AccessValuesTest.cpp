// The Access store through the engine, on what it must not lose or
// misread: floating-point condition values, unsigned values its signed
// INTEGER columns cannot hold, a version table it cannot read, names that
// are reserved words of Access, and the opening's statements in the trace.
#include "AccessTestSupport.h"

#include "tests/drivers/files/FieldAccess.h"
#include "tests/drivers/files/LibraryModel.h"
#include "tests/drivers/sqlsupport/NamedModel.h"
#include "tests/sqlgrammar/BareNames.h"

#include <db/Exception.h>

#include <functional>
#include <iterator>
#include <set>
#include <vector>

namespace {

using accesstest::AccessTest;
using accesstest::contains;
using accesstest::joined;

// While alive, records the code of every exception raised and throws it on
// as the default handler does.
class RaisedCodes {
public:
    RaisedCodes() { Kov::Exception::setExceptionHandler(&RaisedCodes::handle); }
    ~RaisedCodes() { Kov::Exception::setExceptionHandler(nullptr); }
    RaisedCodes(const RaisedCodes&) = delete;
    RaisedCodes& operator=(const RaisedCodes&) = delete;

    static inline std::vector<std::string> codes;

private:
    static void handle(Kov::Exception& anException) {
        codes.push_back(anException.getCode());
        if (anException.getSeverity() != Kov::Exception::Warning) throw anException;
    }
};

bool anyStartsWith(const std::vector<std::string>& someTexts, const std::string& aPrefix) {
    for (const std::string& text : someTexts) {
        if (text.rfind(aPrefix, 0) == 0) return true;
    }
    return false;
}

// The titles of the books a selection finds, in title order.
std::string titlesOf(Library& aLibrary, const std::function<void(Selection&)>& aCondition) {
    Selection books(aLibrary.getBookClass());
    aCondition(books);
    books.orderBy(books["Title"], true);
    std::string titles;
    while (books.next()) {
        titles += std::string(titles.empty() ? "" : ",") +
                  static_cast<const char*>(((Book*)books.value())->getTitle());
    }
    return titles;
}

TEST_F(AccessTest, FloatingPointConditionsCompareWithTheExactValue) {
    Library library;
    openModel(library, false);
    library.startTransaction();
    const struct {
        const char* title;
        double price;
        float weight;
    } books[] = {{"huge", 1e300, 1e30f},
                 {"tenth", 0.1, 0.1f},
                 {"tiny", 1e-07, 1e-07f},
                 {"whole", 12, 12},
                 {"zero", -0.0, -0.0f}};
    for (const auto& each : books) {
        Book* book = (Book*)library.getBookClass()->newInstance();
        kovtest::clearFields(book);
        book->setTitle(each.title);
        book->setPrice(each.price);
        book->setWeight(each.weight);
    }
    library.commit();

    const struct {
        const char* label;
        std::function<void(Selection&)> condition;
        const char* titles;
    } cases[] = {
        {"a tiny double", [](Selection& s) { s.where(s["Price"] == 1e-07); }, "tiny"},
        {"above a tiny double",
         [](Selection& s) { s.where(s["Price"] > 5e-08 && s["Price"] < 0.1); }, "tiny"},
        {"a tenth", [](Selection& s) { s.where(s["Price"] == 0.1); }, "tenth"},
        {"a huge double", [](Selection& s) { s.where(s["Price"] >= 1e300); }, "huge"},
        {"a whole number", [](Selection& s) { s.where(s["Price"] == 12.0); }, "whole"},
        {"negative zero is zero", [](Selection& s) { s.where(s["Price"] == -0.0); }, "zero"},
        {"a tiny float", [](Selection& s) { s.where(s["Weight"] == 1e-07f); }, "tiny"},
        {"a float tenth", [](Selection& s) { s.where(s["Weight"] == 0.1f); }, "tenth"},
        {"a huge float", [](Selection& s) { s.where(s["Weight"] > 1e29f); }, "huge"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        EXPECT_EQ(titlesOf(library, each.condition), each.titles);
    }
    library.close();
}

// Access keeps whole numbers in signed 32-bit INTEGER columns: an unsigned
// value of 2^31 or more is refused, naming the attribute, before its
// statement runs; the largest that fits comes back as it was.
TEST_F(AccessTest, UnsignedValuesBeyondTheIntegerColumnsAreRefused) {
    const struct {
        const char* label;
        unsigned long code;
        unsigned int copies;
        const char* refused;  // the attribute named, or null when stored
    } cases[] = {
        {"the largest that fits", 2147483647ul, 2147483647u, nullptr},
        {"unsigned long 2^31", 2147483648ul, 0, "Code"},
        {"unsigned long 2^32 - 1", 4294967295ul, 0, "Code"},
        {"unsigned int 2^31", 0, 2147483648u, "Copies"},
        {"unsigned int 2^32 - 1", 0, 4294967295u, "Copies"},
    };
    int store = 0;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        myFile = myDirectory.file("numbers" + std::to_string(++store) + ".mdb");
        Library library;
        openModel(library, false);
        library.startTransaction();
        Book* book = (Book*)library.getBookClass()->newInstance();
        kovtest::clearFields(book);
        book->setTitle("numbers");
        book->setCode(each.code);
        book->setCopies(each.copies);
        if (each.refused == nullptr) {
            library.commit();
        } else {
            RaisedCodes::codes.clear();
            RaisedCodes raised;
            try {
                library.commit();
                ADD_FAILURE() << "committed";
            } catch (const Kov::Exception& refusal) {
                EXPECT_STREQ(refusal.getCode(), "COMFAIL");
                EXPECT_EQ(std::string(refusal.getMessage()),
                          "The value " + std::to_string(each.refused == std::string("Code")
                                                            ? each.code
                                                            : each.copies) +
                              " of " + each.refused +
                              " does not fit the 32-bit number this store keeps (0 to "
                              "2147483647); nothing was written");
            }
            EXPECT_EQ(RaisedCodes::codes.front(), "VALRANGE");
        }
        library.close();

        Library again;
        openModel(again, false);
        Selection books(again.getBookClass());
        if (each.refused != nullptr) {
            EXPECT_FALSE(books.next()) << "nothing of the refused commit is stored";
        } else {
            ASSERT_TRUE(books.next());
            EXPECT_EQ(((Book*)books.value())->getCode(), each.code);
            EXPECT_EQ(((Book*)books.value())->getCopies(), each.copies);
        }
        again.close();
    }
}

// A version table that cannot be read is no empty one: the open is
// refused with the database's text, and no class table is made.
TEST_F(AccessTest, AVersionTableThatCannotBeReadRefusesTheOpen) {
    Kov::MsxsDriver& driver = openDriver();
    driver.execute("DROP TABLE kovmodel", false);
    driver.execute("CREATE TABLE kovmodel(name VARCHAR(30) NOT NULL)", false);
    ASSERT_TRUE(driver.commit()) << driver.getErrorMessage();

    Library library;
    try {
        openModel(library);
        ADD_FAILURE() << "opened";
    } catch (const Kov::Exception& refusal) {
        EXPECT_STREQ(refusal.getCode(), "DBOPENERR");
        EXPECT_NE(std::string(refusal.getMessage()).find("version"), std::string::npos)
            << refusal.getMessage();
    }
    EXPECT_FALSE(library.isOpen());
    EXPECT_FALSE(anyStartsWith(traced(), "CREATE TABLE Book"));
    EXPECT_FALSE(driver.tableExists("Book"));
}

// The trace reaches the driver before it opens: a new store's bootstrap
// statements show.
TEST_F(AccessTest, TheOpeningsStatementsShowInTheTrace) {
    Library library;
    openModel(library);
    const std::vector<std::string> texts = traced();
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 4),
              (std::vector<std::string>{
                  "select distinct 1 from kovmodel",
                  "CREATE TABLE kovmodel(name VARCHAR(30) NOT NULL,object VARCHAR(10) NOT "
                  "NULL,version INTEGER NOT NULL)",
                  "CREATE UNIQUE INDEX kovmodel_pk ON kovmodel (name,object)",
                  "select distinct 1 from kovobjectid"}));
    EXPECT_TRUE(anyStartsWith(texts, "SELECT version FROM kovmodel WHERE name = 'Library'"));
    library.close();
}

// Names that are reserved words of Access (or keywords ODBC reserves) are
// written between brackets wherever a text names them (a table, a column,
// a view's column and table, an index's name and field, a link table and
// its columns), none standing bare in any text, every word of Microsoft's
// list of Access's reserved words among them; and the model stores and
// reads back as any other: objects
// with their values, a subclass's objects through the superclass's view, a
// one-link and a link-table link from both ends, conditions on an
// attribute and on both kinds of link, the order by an attribute, a
// change.  The names that need no quotes keep their texts as they were.
TEST_F(AccessTest, ReservedWordsAreQuotedAndTheModelStoresAndReadsBack) {
    struct Case {
        NamedCase names;
        std::vector<std::string> texts;  // among those the opening and the selection send
    };
    std::vector<Case> cases = {
        {{"Order with an attribute Date",
          {{&ModelNames::depot, "Order"}, {&ModelNames::weight, "Date"}}},
         {"CREATE TABLE [Order](KovObjectID INTEGER NOT NULL,KovVersion INTEGER NOT NULL,[Date] "
          "INTEGER NOT NULL,Label VARCHAR(20) NULL,Stock_Storage INTEGER NOT NULL)",
          "CREATE UNIQUE INDEX Order_pk ON [Order](KovObjectID)",
          "CREATE INDEX Order_Storage ON [Order] (Stock_Storage)",
          "create index Order1 on [Order]([Date], Label)",
          "create index Outlet1 on Outlet([Date], Label)",
          "CREATE VIEW Order_C AS SELECT KovObjectID, KovVersion, [Date], Label, Stock_Storage "
          "FROM [Order] UNION ALL SELECT KovObjectID, KovVersion, [Date], Label, Stock_Storage "
          "FROM Outlet",
          "SELECT t.KovObjectID, t.KovVersion, t.[Date], t.Label, t.Stock_Storage FROM [Order] t "
          "WHERE t.[Date] > 5 ORDER BY t.Label DESC "}},
        {{"every name a reserved word",
          {{&ModelNames::depot, "Table"}, {&ModelNames::weight, "Select"},
           {&ModelNames::label, "Value"}, {&ModelNames::outlet, "Option"},
           {&ModelNames::rank, "Level"}, {&ModelNames::crate, "User"},
           {&ModelNames::storage, "Group"}, {&ModelNames::stock, "Key"},
           {&ModelNames::depots, "Count"}, {&ModelNames::shipping, "Set"},
           {&ModelNames::senders, "Time"}, {&ModelNames::receivers, "Text"}}},
         {"CREATE TABLE [Table](KovObjectID INTEGER NOT NULL,KovVersion INTEGER NOT NULL,[Select] "
          "INTEGER NOT NULL,[Value] VARCHAR(20) NULL,Key_Group INTEGER NOT NULL)",
          "CREATE TABLE [Option](KovObjectID INTEGER NOT NULL,KovVersion INTEGER NOT NULL,"
          "[Select] INTEGER NOT NULL,[Value] VARCHAR(20) NULL,Key_Group INTEGER NOT NULL,[Level] "
          "INTEGER NOT NULL)",
          "CREATE TABLE [User](KovObjectID INTEGER NOT NULL,KovVersion INTEGER NOT NULL)",
          "CREATE TABLE [Set](Time_Table INTEGER NOT NULL, Text_User INTEGER NOT NULL)",
          "CREATE UNIQUE INDEX Set_pk ON [Set] (Time_Table,Text_User)",
          "SELECT t.KovObjectID, t.KovVersion, t.[Select], t.[Value], t.Key_Group FROM [Table] t "
          "WHERE t.[Select] > 5 ORDER BY t.[Value] DESC "}},
        {{"composed names that are reserved words",
          {{&ModelNames::stock, "Current"}, {&ModelNames::storage, "User"},
           {&ModelNames::senders, "Session"}, {&ModelNames::crate, "User"},
           {&ModelNames::shipping, "Order"}}},
         {"CREATE TABLE Depot(KovObjectID INTEGER NOT NULL,KovVersion INTEGER NOT NULL,Weight "
          "INTEGER NOT NULL,Label VARCHAR(20) NULL,[Current_User] INTEGER NOT NULL)",
          "CREATE INDEX Depot_User ON Depot ([Current_User])",
          "CREATE TABLE [Order](Session_Depot INTEGER NOT NULL, Receivers_User INTEGER NOT NULL)"}},
        {{"no reserved word", {}},
         {"CREATE TABLE Depot(KovObjectID INTEGER NOT NULL,KovVersion INTEGER NOT NULL,Weight "
          "INTEGER NOT NULL,Label VARCHAR(20) NULL,Stock_Storage INTEGER NOT NULL)",
          "CREATE VIEW Depot_C AS SELECT KovObjectID, KovVersion, Weight, Label, Stock_Storage "
          "FROM Depot UNION ALL SELECT KovObjectID, KovVersion, Weight, Label, Stock_Storage "
          "FROM Outlet",
          "CREATE TABLE Shipping(Senders_Depot INTEGER NOT NULL, Receivers_Crate INTEGER NOT NULL)"}},
    };
    // The words of Microsoft's published list of Access's reserved words
    // beyond its SQL's (the names of Access's objects, properties, methods
    // and functions), each a name of a model, twelve at a time, in every
    // place a name takes.
    const char* const listed[] = {
        "Application", "Assistant", "CompactDatabase", "Container", "CreateDatabase",
        "CreateField", "CreateGroup", "CreateIndex", "CreateObject", "CreateProperty",
        "CreateRelation", "CreateTableDef", "CreateUser", "CreateWorkspace", "CurrentUser",
        "Description", "Document", "Echo", "Eqv", "Error", "Exit", "Field", "Fields", "FillCache",
        "Form", "Forms", "Function", "GetObject", "GetOption", "GotoPage", "Idle", "If",
        "Indexes", "InsertText", "LastModified", "Macro", "Move", "Name", "NewPassword", "Note",
        "Object", "Off", "OpenRecordset", "Orientation", "Parameter", "Property", "Queries",
        "Query", "Quit", "Recalc", "Recordset", "Refresh", "RefreshLink", "RegisterDatabase",
        "Relation", "Repaint", "RepairDatabase", "Report", "Reports", "Requery", "Screen",
        "SetFocus", "SetOption", "TableDef", "TableDefs", "Type", "Version", "Workspace"};
    std::string ModelNames::*const places[] = {
        &ModelNames::depot,   &ModelNames::weight,   &ModelNames::label,   &ModelNames::outlet,
        &ModelNames::rank,    &ModelNames::crate,    &ModelNames::storage, &ModelNames::stock,
        &ModelNames::depots,  &ModelNames::shipping, &ModelNames::senders, &ModelNames::receivers};
    for (size_t at = 0; at < std::size(listed); at += std::size(places)) {
        Case listedCase{{"names of Access's list", {}}, {}};
        for (size_t i = 0; i < std::size(places) && at + i < std::size(listed); ++i) {
            listedCase.names.names.emplace_back(places[i], listed[at + i]);
        }
        cases.push_back(listedCase);
    }
    int store = 0;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.names.label + (": " + std::to_string(store)));
        std::set<std::string> reserved;
        for (const auto& named : each.names.names) reserved.insert(named.second);
        myFile = myDirectory.file("named" + std::to_string(++store) + ".mdb");
        useModelNames(each.names);
        const ModelNames& n = theModelNames;
        {
            Named model;
            openModel(model);
            model.startTransaction();
            auto* depot = static_cast<Depot*>(model.myDepotClass->newInstance());
            auto* outlet = static_cast<Outlet*>(model.myOutletClass->newInstance());
            Instance* crate = model.myCrateClass->newInstance();
            depot->setWeight(7);
            depot->setLabel("seven");
            outlet->setWeight(9);
            outlet->setLabel("nine");
            outlet->setRank(2);
            depot->setStock(crate);
            depot->addSender(crate);
            outlet->addSender(crate);
            model.commit();
            model.close();
        }

        Named reader;
        openModel(reader);
        Selection depots(reader.myDepotClass);
        depots.where(depots[n.weight.c_str()] > 5);
        depots.orderBy(depots[n.label.c_str()], false);
        std::vector<std::string> labels;
        Depot* stocked = nullptr;
        while (depots.next()) {
            auto* read = static_cast<Depot*>(depots.value());
            labels.push_back(static_cast<const char*>(read->myLabel));
            if (read->getStock() != nullptr) stocked = read;
            EXPECT_EQ(read->getSenders().size(), 1);
        }
        const std::vector<std::string> texts = traced();
        for (const std::string& text : each.texts) {
            EXPECT_TRUE(contains(texts, text)) << text << "\nnot in\n" << joined(texts);
        }
        EXPECT_TRUE(sqlgrammar::quotedEverywhere(texts, reserved));
        EXPECT_EQ(labels, (std::vector<std::string>{"seven", "nine"}));
        ASSERT_NE(stocked, nullptr);
        EXPECT_EQ(stocked->myWeight, 7);
        auto* crate = static_cast<Crate*>(stocked->getStock());
        EXPECT_EQ(crate->getDepots().size(), 1);
        EXPECT_EQ(crate->getReceivers().size(), 2);

        Selection byStock(reader.myDepotClass);
        byStock.where(byStock(n.storage.c_str(), n.stock.c_str()) == crate);
        ASSERT_TRUE(byStock.next());
        EXPECT_EQ(byStock.value(), stocked);
        EXPECT_FALSE(byStock.next());
        Selection outlets(reader.myOutletClass);
        outlets.where(outlets[n.rank.c_str()] == 2);
        Selection crates(reader.myCrateClass);
        crates.where(crates(n.shipping.c_str(), n.receivers.c_str()) == outlets);
        ASSERT_TRUE(crates.next());
        EXPECT_EQ(crates.value(), crate);

        reader.startTransaction();
        stocked->setLabel("changed");
        reader.commit();
        reader.close();
        // The links' selections and the change.
        EXPECT_TRUE(sqlgrammar::quotedEverywhere(traced(), reserved));
        Named again;
        openModel(again, false);
        Selection changed(again.myDepotClass);
        changed.where(changed[n.label.c_str()] == "changed");
        ASSERT_TRUE(changed.next());
        EXPECT_EQ(static_cast<Depot*>(changed.value())->myWeight, 7);
        again.close();
    }
    theModelNames = ModelNames();
}

}  // namespace

// The Access store through the engine, on what it must not lose or
// misread: floating-point condition values, unsigned values its signed
// INTEGER columns cannot hold, a version table it cannot read, names that
// are reserved words of Access, and the opening's statements in the trace.
#include "AccessTestSupport.h"

#include "tests/drivers/files/FieldAccess.h"
#include "tests/drivers/files/LibraryModel.h"
#include "tests/drivers/sqlsupport/NamedModel.h"

#include <db/Exception.h>

#include <functional>
#include <vector>

namespace {

using accesstest::AccessTest;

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

// A name the texts would write that is a reserved word of Access is
// refused when the class is created, naming the word and the store, and
// nothing of the model is made.  A role stands in the texts only inside
// other names: the designer's own model, whose roles are "From" and "Of",
// is stored here.
TEST_F(AccessTest, ReservedWordsAreRefusedWhenTheClassIsCreated) {
    const ReservedNameCase cases[] = {
        {"a class", {{&ModelNames::depot, "Number"}}, "Number", false},
        {"an attribute", {{&ModelNames::weight, "Text"}}, "Text", false},
        {"an attribute in lower case", {{&ModelNames::weight, "date"}}, "date", false},
        {"a link table", {{&ModelNames::shipping, "Memo"}}, "Memo", true},
        {"a one-link's role alone", {{&ModelNames::stock, "From"}}, nullptr, false},
        {"a one-link's association alone", {{&ModelNames::storage, "Value"}}, nullptr, false},
    };
    int store = 0;
    for (const ReservedNameCase& each : cases) {
        SCOPED_TRACE(each.label);
        myFile = myDirectory.file("named" + std::to_string(++store) + ".mdb");
        useModelNames(each);
        Named model;
        if (each.refused == nullptr) {
            openModel(model);
            EXPECT_TRUE(anyStartsWith(traced(), "CREATE TABLE Depot"));
            model.close();
            continue;
        }
        try {
            openModel(model);
            ADD_FAILURE() << "opened";
        } catch (const Kov::Exception& refusal) {
            EXPECT_STREQ(refusal.getCode(), "CRECLS");
            EXPECT_EQ(std::string(refusal.getMessage()),
                      reservedWordRefusal(each.refused, "Access"));
        }
        EXPECT_FALSE(anyStartsWith(traced(), "CREATE TABLE Depot"));
        model.close();
    }
    theModelNames = ModelNames();
}

}  // namespace

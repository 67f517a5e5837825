// Tests of upgrading a flat-file store to a changed declaration: the
// conversions of one value from one attribute kind to another, and whole
// upgrades through the engine, where fields and association ends are added,
// dropped and retyped, the data is kept, and an upgrade that cannot keep
// every value records nothing.
#include "EvolvingModel.h"
#include "RenamingModel.h"
#include "StoreBytes.h"
#include "TempDirectory.h"

#include <db/DBDriver.h>
#include <db/Selection.h>
#include <drivers/files/FilesHeaderFormat.h>
#include <drivers/files/FilesUpgrade.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>

namespace {

using Kov::FKind;
using Kov::FLayout;
using Kov::FObject;
using Kov::FTable;
using Kov::FValue;

// --- one value into another kind --------------------------------------------

// A table of one record holding aValue as the field "V" of aFrom, carried
// into a layout where "V" is aTo; the value it became, or nothing.
std::optional<FValue> carried(FKind aFrom, const FValue& aValue, FKind aTo,
                              int32_t aFromLength = 0, int32_t aToLength = 0,
                              std::string* anError = nullptr) {
    FLayout from;
    from.addField("KovObjectID", FKind::ULong);
    from.addField("V", aFrom, aFromLength);
    FLayout to;
    to.addField("KovObjectID", FKind::ULong);
    to.addField("V", aTo, aToLength);
    FTable old(from);
    FObject record(from, std::vector<FValue>{uint32_t{7}, aValue});
    record.setID(7);
    old.insert(std::move(record));
    FTable upgraded(to);
    std::string error;
    if (!Kov::upgradeTable(old, upgraded, error)) {
        if (anError != nullptr) *anError = error;
        return std::nullopt;
    }
    return upgraded.find(7)->valueList()[1];
}

FValue text(const char* aText) { return FValue(Kov::FText(std::string(aText))); }

TEST(FilesValueUpgrade, AValueChangesKindOnlyWhenItSurvivesExactly) {
    const float tenth = 0.1f;
    struct Case {
        const char* what;
        FKind from;
        FValue value;
        FKind to;
        std::optional<FValue> result;
    };
    const Case cases[] = {
        {"int to long", FKind::Int, int32_t{-5}, FKind::Long, int32_t{-5}},
        {"int to unsigned int", FKind::Int, int32_t{5}, FKind::UInt, uint32_t{5}},
        {"a negative int to unsigned int", FKind::Int, int32_t{-1}, FKind::UInt, std::nullopt},
        {"unsigned long beyond int", FKind::ULong, uint32_t{3000000000u}, FKind::Int, std::nullopt},
        {"unsigned long to double", FKind::ULong, uint32_t{4294967295u}, FKind::Double,
         4294967295.0},
        {"unsigned long a float cannot hold", FKind::ULong, uint32_t{16777217u}, FKind::Float,
         std::nullopt},
        {"int to float", FKind::Int, int32_t{16777216}, FKind::Float, 16777216.0f},
        {"int to String", FKind::Int, int32_t{-42}, FKind::String, text("-42")},
        {"int 1 to bool", FKind::Int, int32_t{1}, FKind::Bool, true},
        {"int 2 to bool", FKind::Int, int32_t{2}, FKind::Bool, std::nullopt},
        {"bool to int", FKind::Bool, true, FKind::Int, int32_t{1}},
        {"bool to String", FKind::Bool, false, FKind::String, text("false")},
        {"double to float", FKind::Double, 2.5, FKind::Float, 2.5f},
        {"a double a float cannot hold", FKind::Double, 0.1, FKind::Float, std::nullopt},
        {"float to double", FKind::Float, tenth, FKind::Double, static_cast<double>(tenth)},
        {"a whole double to int", FKind::Double, 3.0, FKind::Int, int32_t{3}},
        {"a fraction to int", FKind::Double, 3.5, FKind::Int, std::nullopt},
        {"minus zero to int", FKind::Double, -0.0, FKind::Int, std::nullopt},
        {"double to String", FKind::Double, 9.5, FKind::String, text("9.5")},
        {"float to String", FKind::Float, tenth, FKind::String, text("0.1")},
        {"String to int", FKind::String, text("42"), FKind::Int, int32_t{42}},
        {"a String with a leading zero to int", FKind::String, text("042"), FKind::Int,
         std::nullopt},
        {"an empty String to int", FKind::String, text(""), FKind::Int, std::nullopt},
        {"a word to double", FKind::String, text("abc"), FKind::Double, std::nullopt},
        {"String to double", FKind::String, text("2.5"), FKind::Double, 2.5},
        {"String to bool", FKind::String, text("true"), FKind::Bool, true},
        {"String to Blob", FKind::String, text("ab"), FKind::Blob, FValue(Kov::FBlob("ab"))},
        {"Blob to String", FKind::Blob, FValue(Kov::FBlob("ab")), FKind::String, text("ab")},
        {"a Blob with a NUL to String", FKind::Blob, FValue(Kov::FBlob(std::string("a\0b", 3))),
         FKind::String, std::nullopt},
        {"Timestamp to String", FKind::Timestamp, Kov::FTimestamp{730000, 60}, FKind::String,
         std::nullopt},
        {"int to Timestamp", FKind::Int, int32_t{1}, FKind::Timestamp, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const std::optional<FValue> result = carried(c.from, c.value, c.to, 0, 0, &error);
        ASSERT_EQ(result.has_value(), c.result.has_value()) << error;
        if (result) {
            EXPECT_TRUE(Kov::sameValue(*result, *c.result));
        } else {
            EXPECT_NE(error.find("the field V of object 7 holds"), std::string::npos) << error;
        }
    }
}

TEST(FilesValueUpgrade, AShorterMaximumLengthKeepsOnlyTextsThatFit) {
    EXPECT_TRUE(carried(FKind::String, text("abc"), FKind::String, 30, 3));
    EXPECT_TRUE(carried(FKind::String, text("abc"), FKind::String, 0, 0));
    std::string error;
    EXPECT_FALSE(carried(FKind::String, text("abcd"), FKind::String, 30, 3, &error));
    EXPECT_EQ(error, "the field V of object 7 holds \"abcd\", which a String(3) can not keep");
}

// The refusal's article goes by the type's name.
TEST(FilesValueUpgrade, ARefusalNamesTheTypeWithItsArticle) {
    std::string error;
    EXPECT_FALSE(carried(FKind::Int, int32_t{-1}, FKind::UInt, 0, 0, &error));
    EXPECT_EQ(error, "the field V of object 7 holds -1, which an unsigned int can not keep");
    EXPECT_FALSE(carried(FKind::Double, 3.5, FKind::Int, 0, 0, &error));
    EXPECT_EQ(error, "the field V of object 7 holds 3.5, which an int can not keep");
    EXPECT_FALSE(carried(FKind::Int, int32_t{2}, FKind::Bool, 0, 0, &error));
    EXPECT_EQ(error, "the field V of object 7 holds 2, which a bool can not keep");
}

TEST(FilesValueUpgrade, FieldsAndEndsAreCarriedByName) {
    FLayout from;
    from.addField("KovObjectID", FKind::ULong);
    from.addField("Old", FKind::Int);
    from.addField("Name", FKind::String, 10);
    from.addEnd("Makes", "maker", true);
    from.addEnd("Likes", "fans", false);
    FLayout to;
    to.addField("KovObjectID", FKind::ULong);
    to.addEnd("Makes", "maker", false);
    to.addField("Name", FKind::String, 10);
    to.addField("New", FKind::Double);
    FTable old(from);
    FObject record(from, std::vector<FValue>{uint32_t{7}, int32_t{1}, text("seven")});
    record.setID(7);
    record.ends()[0].add(3);
    record.ends()[1].add(4);
    old.insert(std::move(record));
    FTable upgraded(to);
    std::string error;
    ASSERT_TRUE(Kov::upgradeTable(old, upgraded, error)) << error;
    const FObject* result = upgraded.find(7);
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(Kov::sameValue(result->values()[1], text("seven")));
    EXPECT_TRUE(Kov::sameValue(result->values()[2], 0.0));
    EXPECT_EQ(result->ends()[0].partners(), std::vector<uint32_t>{3});

    // Back to a one-end: only where there is at most one partner.
    FTable twice(to);
    FObject many(to, std::vector<FValue>{uint32_t{8}, text("eight"), 0.0});
    many.setID(8);
    many.ends()[0].add(3);
    many.ends()[0].add(5);
    twice.insert(std::move(many));
    FTable back(from);
    EXPECT_FALSE(Kov::upgradeTable(twice, back, error));
    EXPECT_EQ(error, "the association end Makes_maker of object 8 holds 2 partners, and a "
                     "one-end keeps one");

    EXPECT_EQ(Kov::describeLayoutChange(from, to),
              "the field Old (int) is gone; the field New (double) is new; the association end "
              "Makes_maker changed from a one-end to a many-end; the association end Likes_fans "
              "is gone");
}

// --- whole upgrades through the engine --------------------------------------

std::map<std::string, std::string> snapshot(const std::string& aDirectory) {
    return kovtest::storeFiles(aDirectory);
}

class FilesUpgradeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("KOV_FILES_PASSWORD_ITERATIONS", "1000", 1);
        myDatabase = myDirectory.file("database.kov");
    }

    void open(Workshop& aModel) { aModel.open("kovflsm13", "u1", "pw", myDatabase.c_str(), ""); }

    // The opening's error code and message, "" when it opened.
    std::string openingError(Workshop& aModel) {
        try {
            open(aModel);
        } catch (const Kov::Exception& e) {
            return std::string(e.getCode()) + ": " + e.getMessage();
        }
        return "";
    }

    // A store of declaration 1: Acme makes a widget and a gizmo.
    void fillFirstDeclaration(double aGizmoWeight = 0.5, int aGizmoSize = 1) {
        Workshop workshop(1);
        open(workshop);
        workshop.startTransaction();
        Maker* acme = static_cast<Maker*>(workshop.getMakerClass()->newInstance());
        acme->setName("Acme");
        Gadget* widget = static_cast<Gadget*>(workshop.getGadgetClass()->newInstance());
        widget->setName("Widget");
        widget->setSize(3);
        widget->setWeight(2.5);
        widget->setColour("red");
        widget->setmaker(acme);
        Gadget* gizmo = static_cast<Gadget*>(workshop.getGadgetClass()->newInstance());
        gizmo->setName("Gizmo");
        gizmo->setSize(aGizmoSize);
        gizmo->setWeight(aGizmoWeight);
        gizmo->setmaker(acme);
        workshop.commit();
        workshop.close();
    }

    // Every gadget of an open model by name.
    static std::map<std::string, Gadget*> gadgets(Workshop& aModel) {
        std::map<std::string, Gadget*> found;
        Selection all(aModel.getGadgetClass());
        while (all.next()) {
            Gadget* gadget = static_cast<Gadget*>(all.value());
            found[static_cast<const char*>(gadget->getName())] = gadget;
        }
        return found;
    }

    static int recorded(Workshop& aModel, const char* aName, const char* aKind) {
        return aModel.getDriver()->getVersion(aName, aKind);
    }

    kovtest::TempDirectory myDirectory;
    std::string myDatabase;
};

// An object whose handle() reports other members than its class's records
// hold (here a gadget made for the declaration whose Size is a long, cached
// under the widget's id) cannot be read whole.  A selection that meets it
// raises SELFAIL instead of handing it out as read; it cannot be written
// either, so the part it did read goes no further.
TEST_F(FilesUpgradeTest, ASelectionRefusesAnObjectThatReportsAnotherLayout) {
    fillFirstDeclaration();
    Workshop workshop(1);
    open(workshop);
    const unsigned long widget = gadgets(workshop).at("Widget")->getObjectID();
    workshop.close();
    open(workshop);
    Pointer<Gadget> odd(new Gadget(workshop.getGadgetClass(), 5));
    odd->setObjectID(widget);
    workshop.set(odd.getInstance());
    Selection all(workshop.getGadgetClass());
    try {
        while (all.next()) {
        }
        ADD_FAILURE() << "the object was handed out";
    } catch (const Kov::Exception& e) {
        EXPECT_STREQ(e.getCode(), "SELFAIL");
        EXPECT_STREQ(e.getMessage(),
                     "FILES DRIVER: Gadget reports the long Size where its stored records have "
                     "something else");
    }
    workshop.startTransaction();
    odd->setName("Odd");
    EXPECT_THROW(workshop.commit(), Kov::Exception);
    odd = nullptr;
    workshop.close();
}

TEST_F(FilesUpgradeTest, FieldsAndEndsAddedDroppedAndRetypedKeepTheData) {
    fillFirstDeclaration();
    {
        // Size int to long, Weight double to float, Colour dropped, Notes and
        // the association "Likes" new.
        Workshop second(2);
        open(second);
        EXPECT_EQ(recorded(second, "Gadget", "CLASS"), 2);
        EXPECT_EQ(recorded(second, "Maker", "CLASS"), 2);
        EXPECT_EQ(recorded(second, "Workshop", "MODEL"), 2);
        auto found = gadgets(second);
        ASSERT_EQ(found.size(), 2u);
        Gadget* widget = found["Widget"];
        EXPECT_EQ(widget->getLongSize(), 3);
        EXPECT_EQ(widget->getFloatWeight(), 2.5f);
        EXPECT_EQ(found["Gizmo"]->getFloatWeight(), 0.5f);
        EXPECT_EQ(widget->getNotes(), String(""));
        ASSERT_NE(widget->getmaker(), nullptr);
        Maker* acme = widget->getmaker();
        EXPECT_EQ(acme->getName(), String("Acme"));
        EXPECT_EQ(acme->getgadgets().size(), 2);
        EXPECT_EQ(widget->getfans().size(), 0);
        second.startTransaction();
        widget->addfans(acme);
        second.commit();
        second.close();
    }
    {
        // The maker's end becomes a many-end; "Likes" goes.
        Workshop fourth(4);
        open(fourth);
        auto found = gadgets(fourth);
        ASSERT_EQ(found.size(), 2u);
        EXPECT_EQ(found["Widget"]->getLongSize(), 3);
        ASSERT_EQ(found["Widget"]->getmakers().size(), 1);
        EXPECT_EQ(found["Widget"]->getmakers().at(0)->getName(), String("Acme"));
        EXPECT_EQ(found["Gizmo"]->getmakers().size(), 1);
        fourth.close();
    }
}

TEST_F(FilesUpgradeTest, AnUpgradeThatWouldLoseAValueRecordsNothing) {
    struct Case {
        const char* what;
        double gizmoWeight;
        int gizmoSize;
        int declaration;
        const char* message;  // null: the upgrade succeeds
    };
    const Case cases[] = {
        {"a weight a float cannot hold", 0.1, 1, 2, "the field Weight of object"},
        {"a size a bool cannot hold", 0.5, 1, 3, "the field Size of object 2 holds 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(myDirectory.path());
        std::filesystem::create_directory(myDirectory.path());
        fillFirstDeclaration(c.gizmoWeight, c.gizmoSize);
        if (c.declaration == 3) {
            Workshop second(2);
            open(second);
            second.close();
        }
        const auto before = snapshot(myDirectory.path());
        {
            Workshop later(c.declaration);
            const std::string error = openingError(later);
            EXPECT_EQ(error.substr(0, 8), "CRECLS: ") << error;
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
            EXPECT_NE(error.find("Gadget can not be upgraded from version"), std::string::npos);
            // Rolled back: the model is open on the store as it was.
            EXPECT_EQ(recorded(later, "Gadget", "CLASS"), c.declaration == 3 ? 2 : 1);
            later.close();
        }
        EXPECT_EQ(snapshot(myDirectory.path()), before);
    }
}

TEST_F(FilesUpgradeTest, ADeclarationChangedWithoutANewVersionIsRefusedWithWhatChanged) {
    fillFirstDeclaration();
    const auto before = snapshot(myDirectory.path());
    Workshop changed(5);
    open(changed);
    try {
        gadgets(changed);
        ADD_FAILURE() << "the changed class was read";
    } catch (const Kov::Exception& e) {
        EXPECT_NE(std::string(e.getMessage())
                      .find("the class Gadget is declared at version 1 in another layout than the "
                            "store keeps for it at version 1 (the field Size changed from int to "
                            "long)"),
                  std::string::npos)
            << e.getMessage();
    }
    changed.close();
    EXPECT_EQ(snapshot(myDirectory.path()), before);
}

TEST_F(FilesUpgradeTest, AStoreWithoutLayoutsGetsThemFromAProgramAtItsVersions) {
    fillFirstDeclaration();
    // As another program of the format writes a store: no layout files, no
    // class file generations, no checksum after the header, no journal.
    for (const char* name : {"Gadget.layout", "Maker.layout", "database.kov.journal"}) {
        std::filesystem::remove(myDirectory.file(name));
    }
    Kov::FilesHeader header;
    std::string error;
    ASSERT_TRUE(Kov::decodeHeader(kovtest::readFile(myDatabase), header, error)) << error;
    header.files.clear();
    kovtest::writeFile(myDatabase, kovtest::headerLayout(header));
    const auto old = snapshot(myDirectory.path());

    // Nothing tells which fields the files hold: no upgrade.
    {
        Workshop second(2);
        const std::string refused = openingError(second);
        EXPECT_NE(refused.find("written without a layout file"), std::string::npos)
            << refused;
        second.close();
    }
    EXPECT_EQ(snapshot(myDirectory.path()), old);

    // A program of the recorded versions reads the classes and records their
    // layouts; then the upgrade can run.
    {
        Workshop first(1);
        open(first);
        EXPECT_EQ(gadgets(first).size(), 2u);
        Selection makers(first.getMakerClass());
        EXPECT_TRUE(makers.next());
        first.close();
    }
    EXPECT_TRUE(kovtest::fileExists(myDirectory.file("Gadget.layout")));
    EXPECT_TRUE(kovtest::fileExists(myDirectory.file("Maker.layout")));
    Workshop second(2);
    open(second);
    auto found = gadgets(second);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found["Widget"]->getLongSize(), 3);
    second.close();
    // The upgrade wrote the header as this library does, with its journal.
    ASSERT_TRUE(Kov::decodeHeader(kovtest::readFile(myDatabase), header, error)) << error;
    EXPECT_TRUE(header.checksummed);
    EXPECT_TRUE(kovtest::fileExists(myDirectory.file("database.kov.journal")));
}

}  // namespace

namespace {

// What an upgrade keeps of links whose end was renamed.  A role is part of
// the name under which each record keeps its partners, so a renamed role is
// a new end of its class, empty in every record, while the partner class's
// records keep their end as it was: those links are then found from the
// partner's end only.  A renamed class is a new class: its objects are not
// carried over, and its partners keep the ids of the objects left behind,
// which no longer lead anywhere.
TEST(FilesRenamedEnds, AnUpgradeKeepsTheLinksOfARenamedEndAtThePartnersEndOnly) {
    ::setenv("KOV_FILES_PASSWORD_ITERATIONS", "1000", 1);
    const struct {
        int declaration;
        const char* flights;
    } cases[] = {
        {1, "Amy: P1 [R1 R2]; Ben: P2 [R2]; P1: Amy; P2: Ben; R1: [Amy]; R2: [Amy Ben]; "},
        // The pilots' ends are new; planes and routes still name the pilots.
        {2, "Amy: - []; Ben: - []; P1: Amy; P2: Ben; R1: [Amy]; R2: [Amy Ben]; "},
        // Airway is a new class: no routes, and the pilots' route ids lead
        // nowhere.
        {3, "Amy: P1 []; Ben: P2 []; P1: Amy; P2: Ben; "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.declaration);
        kovtest::TempDirectory directory;
        const std::string database = directory.file("database.kov");
        EXPECT_EQ(flightsAfterUpgrade(c.declaration,
                                      [&](Airline& aModel) {
                                          aModel.open("kovflsm13", "u1", "pw", database.c_str(),
                                                      "");
                                      }),
                  c.flights);
    }
}

}  // namespace

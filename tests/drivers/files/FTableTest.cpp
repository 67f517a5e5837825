// Tests of a class's in-memory table: lookups by id, the ascending id
// order that class files are written in, kept up to date through inserts,
// replacements and erasures in any order, and the version that tells a
// cursor whether the records it picked are still where they were.
#include <drivers/files/FTable.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kov::FKind;

Kov::FLayout idAndName() {
    Kov::FLayout layout;
    layout.addField("KovObjectID", FKind::ULong);
    layout.addField("Name", FKind::String);
    return layout;
}

void put(Kov::FTable& aTable, uint32_t anID, const char* aName) {
    Kov::FObject record(aTable.layout(), {anID, std::string(aName)});
    record.setID(anID);
    aTable.insert(std::move(record));
}

// The ids of records(), with each record's name, as "1:a 2:b".
std::string ordered(const Kov::FTable& aTable) {
    std::string result;
    for (const Kov::FObject* record : aTable.records()) {
        if (!result.empty()) result += ' ';
        result += std::to_string(record->getID()) + ":" +
                  std::get<Kov::FText>(record->values()[1]).c_str();
    }
    return result;
}

TEST(FTable, RecordsComeInAscendingIdOrderWhateverTheChanges) {
    Kov::FTable table(idAndName());
    put(table, 3, "c");
    put(table, 1, "a");
    put(table, 2, "b");
    EXPECT_EQ(ordered(table), "1:a 2:b 3:c");

    struct Step {
        const char* what;
        void (*change)(Kov::FTable&);
        const char* expected;
    };
    const Step steps[] = {
        {"a higher id goes last", [](Kov::FTable& t) { put(t, 7, "g"); }, "1:a 2:b 3:c 7:g"},
        {"a lower id goes in its place", [](Kov::FTable& t) { put(t, 5, "e"); },
         "1:a 2:b 3:c 5:e 7:g"},
        {"a replaced record keeps its place", [](Kov::FTable& t) { put(t, 3, "C"); },
         "1:a 2:b 3:C 5:e 7:g"},
        {"an erased record leaves", [](Kov::FTable& t) { EXPECT_TRUE(t.erase(2)); },
         "1:a 3:C 5:e 7:g"},
        {"erasing a missing id changes nothing", [](Kov::FTable& t) { EXPECT_FALSE(t.erase(4)); },
         "1:a 3:C 5:e 7:g"},
        {"the first and the last can go", [](Kov::FTable& t) {
             t.erase(1);
             t.erase(7);
         }, "3:C 5:e"},
        {"an erased id can come back", [](Kov::FTable& t) { put(t, 1, "A"); }, "1:A 3:C 5:e"},
    };
    for (const Step& step : steps) {
        step.change(table);
        EXPECT_EQ(ordered(table), step.expected) << step.what;
        EXPECT_EQ(table.size(), table.records().size()) << step.what;
    }
    ASSERT_NE(table.find(5), nullptr);
    EXPECT_EQ(table.find(5)->getID(), 5u);
    EXPECT_EQ(table.find(2), nullptr);
}

TEST(FTable, TheVersionMovesWhenRecordsComeOrGoButNotWhenOneChangesInPlace) {
    Kov::FTable table(idAndName());
    put(table, 1, "a");
    put(table, 2, "b");
    struct Step {
        const char* what;
        bool (*change)(Kov::FTable&);  // false: the step itself failed
        bool moves;
    };
    const Step steps[] = {
        {"a changed value", [](Kov::FTable& t) { return t.change(1) != nullptr; }, false},
        {"a lookup", [](Kov::FTable& t) { return t.find(2) != nullptr; }, false},
        {"erasing a missing id", [](Kov::FTable& t) { return !t.erase(9); }, false},
        {"a new record", [](Kov::FTable& t) { put(t, 3, "c"); return true; }, true},
        {"a replaced record", [](Kov::FTable& t) { put(t, 3, "C"); return true; }, true},
        {"an erased record", [](Kov::FTable& t) { return t.erase(2); }, true},
        {"a removed record", [](Kov::FTable& t) { return t.removeRecord(1); }, true},
        {"room made", [](Kov::FTable& t) { t.reserve(1000); return true; }, true},
    };
    for (const Step& step : steps) {
        const uint64_t before = table.version();
        EXPECT_TRUE(step.change(table)) << step.what;
        EXPECT_EQ(table.version() != before, step.moves) << step.what;
    }
}

// What a transaction changed is noted as each record was before: a copy of
// its own, which later changes to the values or the links do not reach.
TEST(FTable, ANotedRecordKeepsItsStateBeforeTheFirstChange) {
    Kov::FLayout layout = idAndName();
    layout.addEnd("Owns", "items", false);
    Kov::FTable table(std::move(layout));
    put(table, 4, "before");
    table.find(4)->ends()[0].add(9);

    Kov::FObject* record = table.change(4);
    ASSERT_NE(record, nullptr);
    record->setValue(1, Kov::FText(std::string("after")));
    record->ends()[0].add(10);
    table.change(4)->ends()[0].remove(9);

    EXPECT_EQ(std::get<Kov::FText>(table.find(4)->values()[1]).view(), "after");
    EXPECT_EQ(table.find(4)->ends()[0].partners(), std::vector<uint32_t>{10});
    ASSERT_TRUE(table.changes().contains(4));
    const std::optional<Kov::FObject>& noted = table.changes().at(4);
    ASSERT_TRUE(noted.has_value());
    EXPECT_EQ(std::get<Kov::FText>(noted->values()[1]).view(), "before");
    EXPECT_EQ(noted->ends()[0].partners(), std::vector<uint32_t>{9});
}

}  // namespace

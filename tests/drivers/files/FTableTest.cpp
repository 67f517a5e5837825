// Tests of a class's in-memory table: lookups by id, the ascending id
// order that class files are written in, kept up to date through inserts,
// replacements and erasures in any order, and the version that tells a
// cursor whether the records it picked are still where they were.
#include <drivers/files/FTable.h>

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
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
        {"an extracted record leaves, whole", [](Kov::FTable& t) {
             std::optional<Kov::FObject> taken = t.extract(3);
             ASSERT_TRUE(taken);
             EXPECT_EQ(taken->getID(), 3u);
             EXPECT_EQ(std::get<Kov::FText>(taken->values()[1]).view(), "C");
             EXPECT_FALSE(t.extract(3));
         }, "1:A 5:e"},
        {"an extracted id can come back", [](Kov::FTable& t) { put(t, 3, "c"); }, "1:A 3:c 5:e"},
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

// Enters a new record through the path that notes it.
void add(Kov::FTable& aTable, uint32_t anID) {
    Kov::FObject record(aTable.layout(), {anID, std::string("new")});
    record.setID(anID);
    aTable.addRecord(std::move(record));
}

// The state noted for a change, as "old" or "-" (there was no record).
std::string stateOf(const std::optional<Kov::FObject>& aBefore) {
    return aBefore ? std::get<Kov::FText>(aBefore->values()[1]).c_str() : "-";
}

// The noted changes as "id:state" in their order, where state is the
// record's name before the first change or "-"; then every id that
// contains() and at() find, which must be the same ones.
std::string notedChanges(const Kov::FTable& aTable) {
    std::string result;
    for (const auto& [id, before] : aTable.changes()) {
        result += std::to_string(id) + ":" + stateOf(before) + " ";
    }
    result += "|";
    for (uint32_t id = 1; id <= 13; ++id) {
        if (!aTable.changes().contains(id)) {
            EXPECT_THROW(aTable.changes().at(id), std::out_of_range) << id;
            continue;
        }
        result += " " + std::to_string(id) + ":" + stateOf(aTable.changes().at(id));
    }
    return result;
}

// The noted changes keep the order of first change and the first state,
// whether ids come in ascending order (a bulk insert) or not, and across the
// switch from the one to the other.
TEST(FTable, NotedChangesKeepTheirOrderAndFirstStateInAnyIdOrder) {
    Kov::FTable table(idAndName());
    for (uint32_t id : {2u, 4u, 6u, 8u}) put(table, id, "old");
    struct Step {
        const char* what;
        void (*change)(Kov::FTable&);
        const char* expected;
    };
    const Step steps[] = {
        {"a stored record changed", [](Kov::FTable& t) { ASSERT_NE(t.change(4), nullptr); },
         "4:old | 4:old"},
        {"the same again",
         [](Kov::FTable& t) { t.change(4)->setValue(1, Kov::FText(std::string("x"))); },
         "4:old | 4:old"},
        {"a new, higher id", [](Kov::FTable& t) { add(t, 10); }, "4:old 10:- | 4:old 10:-"},
        {"an earlier one again", [](Kov::FTable& t) { t.change(4); }, "4:old 10:- | 4:old 10:-"},
        {"a removed id, higher", [](Kov::FTable& t) { ASSERT_TRUE(t.removeRecord(10)); },
         "4:old 10:- | 4:old 10:-"},
        {"a lower id, out of order", [](Kov::FTable& t) { ASSERT_TRUE(t.removeRecord(2)); },
         "4:old 10:- 2:old | 2:old 4:old 10:-"},
        {"a removed id added back", [](Kov::FTable& t) { add(t, 2); },
         "4:old 10:- 2:old | 2:old 4:old 10:-"},
        {"another new id", [](Kov::FTable& t) { add(t, 12); },
         "4:old 10:- 2:old 12:- | 2:old 4:old 10:- 12:-"},
        {"a lower one between", [](Kov::FTable& t) { t.change(8); },
         "4:old 10:- 2:old 12:- 8:old | 2:old 4:old 8:old 10:- 12:-"},
        {"taken", [](Kov::FTable& t) {
             std::string taken;
             for (const auto& [id, before] : t.takeChanges()) {
                 taken += std::to_string(id) + ":" + stateOf(before) + " ";
             }
             EXPECT_EQ(taken, "4:old 10:- 2:old 12:- 8:old ");
         }, "|"},
        {"noted again from the start", [](Kov::FTable& t) { t.change(4); }, "4:x | 4:x"},
        {"all forgotten", [](Kov::FTable& t) { t.forgetChanges(); }, "|"},
    };
    for (const Step& step : steps) {
        step.change(table);
        EXPECT_EQ(notedChanges(table), step.expected) << step.what;
    }
}

// A record the table's changes name without a state before was added by
// them; one they name with a state, or do not name, was not.
TEST(FTable, AnAddedRecordIsOneWhoseFirstChangeFoundNone) {
    Kov::FTable table(idAndName());
    put(table, 1, "stored");
    put(table, 2, "stored");
    table.change(2);
    add(table, 3);
    EXPECT_FALSE(table.isAdded(1));
    EXPECT_FALSE(table.isAdded(2));
    EXPECT_TRUE(table.isAdded(3));
    ASSERT_TRUE(table.removeRecord(3));
    EXPECT_TRUE(table.isAdded(3));
    EXPECT_FALSE(table.isAdded(4));
    table.forgetChanges();
    EXPECT_FALSE(table.isAdded(3));
}

}  // namespace

// A record is one block that is remade as it changes (values replaced by
// longer or shorter ones, links added, copied, moved, erased): every record
// keeps its own bytes throughout, never another's.  Names of many lengths,
// short and long.
TEST(FTable, RecordsKeepTheirValuesAsTheirBlocksAreMadeAndGivenBack) {
    const size_t lengths[] = {0, 1, 7, 8, 23, 24, 40, 100, 200, 240, 260, 600};
    auto nameOf = [&lengths](uint32_t anID, uint32_t aRound) {
        return std::string(lengths[(anID * 5 + aRound) % std::size(lengths)],
                           static_cast<char>('a' + (anID + aRound) % 26));
    };
    Kov::FLayout layout = idAndName();
    layout.addEnd("Holds", "items", false);
    Kov::FTable table(layout);
    constexpr uint32_t kRecords = 600;
    // What each record should hold: its name and its partners.
    std::vector<std::pair<std::string, std::vector<uint32_t>>> expected(kRecords + 1);
    auto enter = [&](uint32_t anID, uint32_t aRound) {
        Kov::FObject record(layout, {anID, nameOf(anID, aRound)});
        record.setID(anID);
        table.addRecord(std::move(record));
        expected[anID] = {nameOf(anID, aRound), {}};
    };
    for (uint32_t id = 1; id <= kRecords; ++id) enter(id, 0);
    std::vector<std::pair<Kov::FObject, std::string>> copies;
    for (uint32_t round = 1; round <= 3; ++round) {
        for (uint32_t id = round; id <= kRecords; id += 3) {
            Kov::FObject* record = table.change(id);
            ASSERT_NE(record, nullptr);
            record->ends()[0].add(id + 1000);
            record->setValue(1, Kov::FText(nameOf(id, round)));
            expected[id] = {nameOf(id, round), record->ends()[0].partners()};
            copies.emplace_back(*record, nameOf(id, round));
        }
        for (uint32_t id = round; id <= kRecords; id += 7) table.removeRecord(id);
        for (uint32_t id = round; id <= kRecords; id += 7) enter(id, round + 10);
        table.forgetChanges();
    }
    for (uint32_t id = 1; id <= kRecords; ++id) {
        const Kov::FObject* record = table.find(id);
        ASSERT_NE(record, nullptr) << id;
        EXPECT_EQ(std::get<Kov::FText>(record->value(1)).view(), expected[id].first) << id;
        EXPECT_EQ(record->ends()[0].partners(), expected[id].second) << id;
    }
    for (const auto& [copy, name] : copies) {
        EXPECT_EQ(std::get<Kov::FText>(copy.value(1)).view(), name) << copy.getID();
        EXPECT_EQ(copy.ends()[0].partners().back(), copy.getID() + 1000);
    }
}

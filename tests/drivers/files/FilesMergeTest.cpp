// Tests of putting one transaction's changes to a class onto what another
// program committed meanwhile: a table of cases, each a stored state, what
// this transaction did to it, what the other program committed, and the
// merged records or the collision.
#include <drivers/files/FTable.h>
#include <drivers/files/FilesMerge.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Kov::FAssociation;
using Kov::FKind;
using Kov::FLayout;
using Kov::FObject;
using Kov::FTable;

// id, version, Name, a one-end (shelf) and a many-end (authors).
FLayout layout() {
    // The order matters. rowOf reads values()[2] as Name, ends()[0] as the one-end and ends()[1]
    // as the many-end.
    FLayout layout;
    layout.addField("KovObjectID", FKind::ULong);
    layout.addField("KovVersion", FKind::ULong);
    layout.addField("Name", FKind::String, 30);
    layout.addEnd("Holds", "shelf", true);
    layout.addEnd("Writes", "authors", false);
    return layout;
}

struct Row {
    uint32_t id;
    std::string name;
    uint32_t shelf;
    std::vector<uint32_t> authors;
};

// Every record gets version 0. The id goes both into the first value and into setID.
FObject record(const Row& aRow) {
    FObject object(layout(),
                   std::vector<Kov::FValue>{aRow.id, uint32_t{0}, Kov::FText(aRow.name)});
    object.setID(aRow.id);
    object.ends()[0].add(aRow.shelf);
    for (uint32_t author : aRow.authors) object.ends()[1].add(author);
    return object;
}

// Reverses record. It reads Name, the single shelf partner and the author list in stored order.
Row rowOf(const FObject& aRecord) {
    return Row{aRecord.getID(), std::string(std::get<Kov::FText>(aRecord.values()[2]).view()),
               aRecord.ends()[0].partner(), aRecord.ends()[1].partners()};
}

// Flattens rows to one string so that a failed comparison prints both sides. Row order and author
// order both affect the result.
std::string describe(const std::vector<Row>& aRows) {
    std::string text;
    for (const Row& row : aRows) {
        text += std::to_string(row.id) + ":" + row.name + " shelf " + std::to_string(row.shelf) +
                " authors";
        for (uint32_t author : row.authors) text += " " + std::to_string(author);
        text += "; ";
    }
    return text;
}

// Uses insert, which the last test shows leaves changes() empty. This makes the base state the
// starting point for what mine records.
void fill(FTable& aTable, const std::vector<Row>& aRows) {
    for (const Row& row : aRows) aTable.insert(record(row));
}

// change returns a pointer to the stored record, and value 2 is Name.
void rename(FTable& aTable, uint32_t anID, const char* aName) {
    aTable.change(anID)->setValue(2, Kov::FText(std::string(aName)));
}

// mine is applied to a table filled with base. theirs is the other program's committed state. On
// success, merged must equal theirs after the merge, since the merge writes into theirs.
struct Case {
    const char* what;
    std::vector<Row> base;
    std::function<void(FTable&)> mine;
    std::vector<Row> theirs;
    std::vector<Row> merged;  // when the merge succeeds
    const char* collision;    // otherwise, a part of its message
};

TEST(FilesMerge, EachProgramKeepsItsChangesAndCollisionsAreRefused) {
    // The stored state shared by the cases. Object 1 has author 5, and object 2 has none.
    const std::vector<Row> two = {{1, "a", 0, {5}}, {2, "b", 0, {}}};
    const Case cases[] = {
        {"both add objects", two,
         [](FTable& t) { t.addRecord(record({3, "mine", 0, {}})); },
         {{1, "a", 0, {5}}, {2, "b", 0, {}}, {4, "theirs", 0, {}}},
         {{1, "a", 0, {5}}, {2, "b", 0, {}}, {3, "mine", 0, {}}, {4, "theirs", 0, {}}}, nullptr},
        {"each changes another object", two, [](FTable& t) { rename(t, 1, "mine"); },
         {{1, "a", 0, {5}}, {2, "theirs", 0, {}}},
         {{1, "mine", 0, {5}}, {2, "theirs", 0, {}}}, nullptr},
        {"one removes, the other leaves it", two, [](FTable& t) { t.removeRecord(2); },
         {{1, "a", 7, {5}}, {2, "b", 0, {}}}, {{1, "a", 7, {5}}}, nullptr},
        {"both change one object's values", two, [](FTable& t) { rename(t, 1, "mine"); },
         {{1, "theirs", 0, {5}}, {2, "b", 0, {}}}, {}, "1 had its values changed by both"},
        {"this one changes what the other removed", two, [](FTable& t) { rename(t, 1, "mine"); },
         {{2, "b", 0, {}}}, {}, "1 was removed by the other program and changed by this one"},
        {"this one removes what the other changed", two, [](FTable& t) { t.removeRecord(1); },
         {{1, "theirs", 0, {5}}, {2, "b", 0, {}}}, {},
         "1 was changed by the other program and removed by this one"},
        {"this one removes what the other linked", two, [](FTable& t) { t.removeRecord(1); },
         {{1, "a", 0, {5, 8}}, {2, "b", 0, {}}}, {},
         "1 was changed by the other program and removed by this one"},
        {"both remove one object", two, [](FTable& t) { t.removeRecord(2); },
         {{1, "a", 0, {5}}}, {}, "2 was removed by both"},
        {"this one links to what the other removed", two,
         [](FTable& t) { t.change(2)->ends()[1].add(9); }, {{1, "a", 0, {5}}}, {},
         "2 was removed by the other program and changed by this one"},
        {"both add links to one many-end", two, [](FTable& t) { t.change(1)->ends()[1].add(7); },
         {{1, "a", 0, {5, 9}}, {2, "b", 0, {}}},
         {{1, "a", 0, {5, 9, 7}}, {2, "b", 0, {}}}, nullptr},
        {"one removes a link, the other adds one", two,
         [](FTable& t) { t.change(1)->ends()[1].remove(5); },
         {{1, "a", 0, {5, 9}}, {2, "b", 0, {}}}, {{1, "a", 0, {9}}, {2, "b", 0, {}}}, nullptr},
        {"both add the same link", two, [](FTable& t) { t.change(1)->ends()[1].add(7); },
         {{1, "a", 0, {5, 7}}, {2, "b", 0, {}}}, {{1, "a", 0, {5, 7}}, {2, "b", 0, {}}}, nullptr},
        {"both remove the same link", two, [](FTable& t) { t.change(1)->ends()[1].remove(5); },
         {{1, "a", 0, {}}, {2, "b", 0, {}}}, {{1, "a", 0, {}}, {2, "b", 0, {}}}, nullptr},
        {"both set a one-end, to different partners", two,
         [](FTable& t) { t.change(1)->ends()[0].add(3); },
         {{1, "a", 4, {5}}, {2, "b", 0, {}}}, {}, "1 had its association end Holds_shelf"},
        {"both set a one-end, to the same partner", two,
         [](FTable& t) { t.change(1)->ends()[0].add(3); },
         {{1, "a", 3, {5}}, {2, "b", 0, {}}}, {{1, "a", 3, {5}}, {2, "b", 0, {}}}, nullptr},
        {"values here, a link there, on one object", two, [](FTable& t) { rename(t, 1, "mine"); },
         {{1, "a", 6, {5, 8}}, {2, "b", 0, {}}},
         {{1, "mine", 6, {5, 8}}, {2, "b", 0, {}}}, nullptr},
        {"changed and changed back", two,
         [](FTable& t) {
             // Renaming back leaves no net change to 1. This is why the other program's removal of
             // 1 is not a collision.
             rename(t, 1, "other");
             rename(t, 1, "a");
         },
         {{2, "b", 0, {}}}, {{2, "b", 0, {}}}, nullptr},
        {"added and removed again", two,
         [](FTable& t) {
             // Record 3 is added and then removed, so nothing is left to merge, and theirs stays
             // equal to base.
             t.addRecord(record({3, "brief", 0, {}}));
             t.removeRecord(3);
         },
         two, two, nullptr},
    };
    // Each case builds both tables fresh, so one case's changes cannot leak into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FTable mine(layout());
        fill(mine, c.base);
        c.mine(mine);
        FTable theirs(layout());
        fill(theirs, c.theirs);
        std::string error;
        // "Book" is passed as the class name, and it appears in the collision message that the
        // checks below search for.
        const bool merged = Kov::mergeChanges(mine, "Book", theirs, error);
        if (c.collision != nullptr) {
            EXPECT_FALSE(merged);
            EXPECT_NE(error.find(std::string("another program changed the store meanwhile: Book ") +
                                 c.collision),
                      std::string::npos)
                << error;
            continue;
        }
        ASSERT_TRUE(merged) << error;
        std::vector<Row> rows;
        // The merged result is read from theirs, in the order records() gives. For example, "both
        // add links" expects 5, 9, 7: the other program's links first, then this one's.
        for (const FObject* object : theirs.records()) rows.push_back(rowOf(*object));
        EXPECT_EQ(describe(rows), describe(c.merged));
    }
}

TEST(FilesMerge, OnlyChangedRecordsAreNotedWithTheirFirstState) {
    FTable table(layout());
    fill(table, {{1, "a", 0, {}}, {2, "b", 0, {}}});
    EXPECT_TRUE(table.changes().empty());
    // Two renames of record 1 keep a single noted entry holding its first state, "a".
    rename(table, 1, "x");
    rename(table, 1, "y");
    // A newly added record is noted with no first state, which the check on id 3 below confirms.
    table.addRecord(record({3, "c", 0, {}}));
    // Removing an id that is not stored returns false and notes nothing, which leaves exactly two
    // noted ids, 1 and 3.
    EXPECT_FALSE(table.removeRecord(9));
    ASSERT_EQ(table.changes().size(), 2u);
    ASSERT_TRUE(table.changes().at(1));
    EXPECT_EQ(rowOf(*table.changes().at(1)).name, "a");
    EXPECT_FALSE(table.changes().at(3));
    // Clears the noted changes without touching the records.
    table.forgetChanges();
    EXPECT_TRUE(table.changes().empty());
}

}  // namespace

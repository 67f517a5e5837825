// Tests of sorting stored records by sort orders: every kind in both
// directions at the edges of its range (texts sharing their first eight or
// sixteen bytes or ending within them, bytes above 127, the smallest and largest
// integers, NaN, -0.0 and infinities, days before the epoch), ties kept in
// rank order, and a second sort order deciding what the first leaves equal.
#include <drivers/files/FilesOrder.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using Kov::FKind;
using Kov::FValue;

struct OrderCase {
    const char* name;
    FKind kind;
    std::vector<FValue> values;  // the records' values, ranked as listed
    const char* ascending;       // the ranks in order
    const char* descending;
};

std::string text(const char* aText) { return aText; }

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

const OrderCase theOrderCases[] = {
    {"texts by unsigned bytes, shared leading bytes and short texts",
     FKind::String,
     {text("name-abc-2"), text("name-abc-10"), text(""), text("b"), text("name-abc-1"),
      text("\xc3\x89mile"), text("name-ab"), text("name-abc-1"), text("name-abc"),
      text("name-abc-1234567-b"), text("name-abc-1234567"), text("name-abc-1234567-a")},
     "2 3 6 8 4 7 1 10 11 9 0 5", "5 0 9 11 10 1 4 7 8 6 3 2"},
    {"int across its whole range", FKind::Int,
     {int32_t{5}, int32_t{-1}, std::numeric_limits<int32_t>::min(),
      std::numeric_limits<int32_t>::max(), int32_t{0}, int32_t{-1}},
     "2 1 5 4 0 3", "3 0 4 1 5 2"},
    {"long like int", FKind::Long, {int32_t{-7}, int32_t{7}, int32_t{0}}, "0 2 1", "1 2 0"},
    {"unsigned long above 2^31", FKind::ULong,
     {uint32_t{4294967295u}, uint32_t{0}, uint32_t{7}, uint32_t{2147483648u}}, "1 2 3 0",
     "0 3 2 1"},
    {"unsigned int", FKind::UInt, {uint32_t{3}, uint32_t{1}, uint32_t{3}}, "1 0 2", "0 2 1"},
    {"double: NaN first, -0.0 equal to 0.0", FKind::Double,
     {1.5, kNaN, -0.0, 0.0, -kInfinity, 1e300, -2.5, kNaN, kInfinity},
     "1 7 4 6 2 3 0 5 8", "8 5 0 2 3 6 4 1 7"},
    {"float like double", FKind::Float,
     {0.25f, -0.0f, static_cast<float>(kNaN), -3.0f, 0.0f}, "2 3 1 4 0", "0 1 4 3 2"},
    {"timestamps by day, then second, before the epoch too", FKind::Timestamp,
     {Kov::FTimestamp{0, 5}, Kov::FTimestamp{-1, 86399}, Kov::FTimestamp{0, 0},
      Kov::FTimestamp{-1, 0}, Kov::FTimestamp{0, 5}},
     "3 1 2 0 4", "0 4 2 1 3"},
    {"bool false before true", FKind::Bool, {true, false, true, false}, "1 3 0 2", "0 2 1 3"},
};

// The ranks of aCandidates in order, as "2 0 1".
std::string ranks(const std::vector<Kov::FCandidate>& aCandidates) {
    std::string result;
    for (const Kov::FCandidate& candidate : aCandidates) {
        if (!result.empty()) result += ' ';
        result += std::to_string(candidate.rank);
    }
    return result;
}

// Records of aLayout with these rows of values, sorted by aKeys.
std::string sorted(const Kov::FLayout& aLayout, const std::vector<std::vector<FValue>>& aRows,
                   const std::vector<Kov::FSortKey>& aKeys) {
    std::vector<Kov::FObject> records;
    for (const std::vector<FValue>& row : aRows) {
        records.emplace_back(aLayout, std::vector<FValue>(row));
    }
    std::vector<Kov::FCandidate> candidates;
    for (size_t i = 0; i < records.size(); ++i) {
        const auto rank = static_cast<uint32_t>(i);
        candidates.push_back(Kov::FCandidate{&records[i], rank + 1, rank});
    }
    Kov::FOrder order;
    std::string error;
    EXPECT_TRUE(order.bind(aLayout, aKeys, "Sample", error)) << error;
    order.sort(candidates);
    return ranks(candidates);
}

TEST(FOrder, EveryKindSortsByValueBothWaysWithTiesInRankOrder) {
    for (const OrderCase& sample : theOrderCases) {
        SCOPED_TRACE(sample.name);
        Kov::FLayout layout;
        layout.addField("Value", sample.kind);
        std::vector<std::vector<FValue>> rows;
        for (const FValue& value : sample.values) rows.push_back({value});
        EXPECT_EQ(sorted(layout, rows, {{"Value", true}}), sample.ascending);
        EXPECT_EQ(sorted(layout, rows, {{"Value", false}}), sample.descending);
    }
}

TEST(FOrder, LaterSortOrdersDecideWhatEarlierOnesLeaveEqual) {
    Kov::FLayout layout;
    layout.addField("Group", FKind::String);
    layout.addField("Size", FKind::Int);
    // The groups share their first eight bytes, or are the same text.
    const std::vector<std::vector<FValue>> rows = {
        {text("category-b"), int32_t{1}}, {text("category-a"), int32_t{2}},
        {text("category-b"), int32_t{3}}, {text("category-a"), int32_t{2}},
        {text("category-a"), int32_t{-4}}};
    EXPECT_EQ(sorted(layout, rows, {{"Group", true}, {"Size", false}}), "1 3 4 2 0");
    EXPECT_EQ(sorted(layout, rows, {{"Group", false}, {"Size", true}}), "0 2 4 1 3");
    EXPECT_EQ(sorted(layout, rows, {{"Size", true}, {"Group", true}}), "4 0 1 3 2");
    // Without sort orders, rank alone.
    EXPECT_EQ(sorted(layout, rows, {}), "0 1 2 3 4");
}

// Candidates handed over out of rank order (records a table took in after
// others of higher ids) still come out by rank without sort orders.
TEST(FOrder, WithoutSortOrdersCandidatesComeOutByRank) {
    Kov::FLayout layout;
    layout.addField("Size", FKind::Int);
    std::vector<Kov::FObject> records;
    for (int32_t size : {5, 6, 7, 8}) records.emplace_back(layout, std::vector<FValue>{size});
    for (const std::vector<uint32_t>& given :
         {std::vector<uint32_t>{2, 0, 3, 1}, {0, 1, 3, 2}, {3, 2, 1, 0}, {0, 1, 2, 3}}) {
        std::vector<Kov::FCandidate> candidates;
        for (uint32_t rank : given) {
            candidates.push_back(Kov::FCandidate{&records[rank], rank + 1, rank});
        }
        Kov::FOrder order;
        std::string error;
        ASSERT_TRUE(order.bind(layout, {}, "Sample", error)) << error;
        order.sort(candidates);
        EXPECT_EQ(ranks(candidates), "0 1 2 3") << "given " << given[0] << given[1] << given[2]
                                                << given[3];
    }
}

}  // namespace

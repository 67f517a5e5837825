// Workload.h: the data and the expected results of the benchmark's work,
// shared by both sides so that the engine and SQLite do the same logical
// work and are checked against the same answers.
//
// Records carry five attributes of mixed types: a name (a String of 22
// characters in no particular order, for sorting), a category (0 to 9, for
// a condition matching a tenth), an amount, a creation time and a flag.
// Folders hold ten documents each.
#ifndef KOV_BENCH_WORKLOAD_H
#define KOV_BENCH_WORKLOAD_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bench {

constexpr int kCategories = 10;
// The category the selection by condition asks for.
constexpr int kChosenCategory = 3;

constexpr int kFolders = 1000;
constexpr int kDocumentsPerFolder = 10;

// The records of the store that the open row opens.
constexpr int kOpenedRecords = 10000;

// The store the small commits go into, and how many there are.
constexpr int kCommitStoreSize = 100000;
constexpr int kCommits = 1000;

struct RecordValues {
    std::string name;
    int category;
    double amount;
    // The creation time as the engine's Timestamp holds it.
    long days;
    long seconds;
    bool active;
};

// The values of the record with that index (0 first).
RecordValues recordValues(int anIndex);
// The values of the first aRecords records in one side's own form, made by
// aConvert once per count (before any clock runs) and kept.
template <class Values>
const std::vector<Values>& recordsAs(int aRecords, Values (*aConvert)(const RecordValues&)) {
    static std::map<int, std::vector<Values>> made;
    auto found = made.find(aRecords);
    if (found != made.end()) return found->second;
    std::vector<Values> values;
    values.reserve(aRecords);
    for (int i = 0; i < aRecords; ++i) values.push_back(aConvert(recordValues(i)));
    return made.emplace(aRecords, std::move(values)).first->second;
}

// The creation time as one number, the form the SQLite side stores.
int64_t createdAsSeconds(const RecordValues& aValues);

std::string folderTitle(int aFolder);
std::string documentTitle(int aFolder, int aDocument);
// Pages run 1 to kDocumentsPerFolder in every folder.
int documentPage(int aDocument);

// What one run of a piece of work gave, compared with what it should give.
struct Outcome {
    long count = 0;
    // A sum over the objects read, where the work has one.
    long long checksum = 0;
    // False when a sorted selection delivered out of order.
    bool ordered = true;
};

// How many of the first aRecords records the condition selects.
long expectedSelected(int aRecords);
// The sum of the categories of the first aRecords records.
long long expectedCategorySum(int aRecords);
// The sum of the pages of every document.
long long expectedPageSum();

// An empty text when the outcome is right, otherwise what is wrong.
std::string checkOutcome(const Outcome& anOutcome, long anExpectedCount,
                         long long anExpectedChecksum, bool aChecksummed);

}  // namespace bench

#endif

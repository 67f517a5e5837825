// Workload.cpp: the benchmark's deterministic data and expected answers.
#include "Workload.h"

#include <cstdio>

namespace bench {

namespace {

// A well-mixed 32-bit value of an index, so that names sort in an order
// unrelated to the order they were inserted in.
uint32_t mix(uint32_t aValue) {
    // Mixes the index bits so that nearby indices give unrelated values, the key that puts the
    // names out of insertion order.
    aValue += 0x9e3779b9u;
    aValue = (aValue ^ (aValue >> 16)) * 0x85ebca6bu;
    aValue = (aValue ^ (aValue >> 13)) * 0xc2b2ae35u;
    return aValue ^ (aValue >> 16);
}

constexpr long kFirstDay = 738000;
constexpr long kSecondsPerDay = 86400;

}  // namespace

RecordValues recordValues(int anIndex) {
    char name[32];
    // Sorting follows the hex of mix(). The zero-padded index after it keeps each name distinct
    // even if two mixed values were equal.
    std::snprintf(name, sizeof name, "name-%08x-%07d", mix(static_cast<uint32_t>(anIndex)),
                  anIndex);
    RecordValues values;
    values.name = name;
    values.category = anIndex % kCategories;
    // Multiples of 0.25 are exact in a double, so sums and comparisons of amounts carry no
    // rounding; for example, index 5 gives 1.25.
    values.amount = anIndex * 0.25;
    // Each record is one second after the last: index 90000 gives days kFirstDay + 1 and seconds
    // 3600.
    values.days = kFirstDay + anIndex / kSecondsPerDay;
    values.seconds = anIndex % kSecondsPerDay;
    // Indices 0, 3, 6 and so on are active.
    values.active = anIndex % 3 == 0;
    return values;
}

int64_t createdAsSeconds(const RecordValues& aValues) {
    // Widened before multiplying, because days times 86400 here exceeds 2^31, which a 32-bit long
    // could not hold.
    return static_cast<int64_t>(aValues.days) * kSecondsPerDay + aValues.seconds;
}

std::string folderTitle(int aFolder) {
    return "folder " + std::to_string(aFolder);
}

std::string documentTitle(int aFolder, int aDocument) {
    return "document " + std::to_string(aDocument) + " of folder " + std::to_string(aFolder);
}

int documentPage(int aDocument) {
    return aDocument + 1;
}

long expectedSelected(int aRecords) {
    long selected = 0;
    for (int i = 0; i < aRecords; ++i) {
        // Repeats recordValues' category rule: 25 records select indices 3, 13 and 23, giving 3.
        if (i % kCategories == kChosenCategory) ++selected;
    }
    return selected;
}

long long expectedCategorySum(int aRecords) {
    long long sum = 0;
    // For 12 records: 0 + 1 + … + 9 + 0 + 1 = 46.
    for (int i = 0; i < aRecords; ++i) sum += i % kCategories;
    return sum;
}

long long expectedPageSum() {
    long long sum = 0;
    for (int d = 0; d < kDocumentsPerFolder; ++d) sum += documentPage(d);
    // Every folder's pages are 1 to 10, summing 55, so 1000 folders give 55000.
    return sum * kFolders;
}

std::string checkOutcome(const Outcome& anOutcome, long anExpectedCount,
                         long long anExpectedChecksum, bool aChecksummed) {
    std::string wrong;
    // A wrong count is reported alone; the checksum is compared only when the count is right and
    // aChecksummed is set.
    if (anOutcome.count != anExpectedCount) {
        wrong = std::to_string(anOutcome.count) + " objects, not " +
                std::to_string(anExpectedCount);
    } else if (aChecksummed && anOutcome.checksum != anExpectedChecksum) {
        wrong = "checksum " + std::to_string(anOutcome.checksum) + ", not " +
                std::to_string(anExpectedChecksum);
    }
    // An order failure is appended with "; ", so one text can name two faults. An empty result
    // means the outcome is right.
    if (!anOutcome.ordered) wrong += std::string(wrong.empty() ? "" : "; ") + "not in order";
    return wrong;
}

}  // namespace bench

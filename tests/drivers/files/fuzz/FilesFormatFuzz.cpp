// FilesFormatFuzz.cpp: a libFuzzer target for the readers of the flat-file
// store's files.
//
// The first byte of an input chooses the reader, the rest is the file:
//   0  header file
//   1  class file of a class with one item of every kind
//   2  class file of a class with KovObjectID, KovVersion, a String of at
//      most 30 characters, a bool and a many-end
//   3  commit marker
//   4  layout file
//   5  commit journal
//   6  header change (a journal entry's), put onto a small header
//   7  class file of the class of 2, as the store reads it: first the size
//      (uint64) and checksum (uint32) its header records, then the file
// Whatever a reader accepts must write back and read again to the very
// same bytes; any difference, crash or sanitizer report is a finding.
#include <drivers/files/FilesChecksum.h>
#include <drivers/files/FilesClassFormat.h>
#include <drivers/files/FilesCommitMarker.h>
#include <drivers/files/FilesHeaderFormat.h>
#include <drivers/files/FilesJournalFormat.h>
#include <drivers/files/FilesLayoutFormat.h>
#include <drivers/files/FilesStream.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using Kov::FKind;

Kov::FLayout everyKind() {
    Kov::FLayout layout;
    layout.addField("KovObjectID", FKind::ULong);
    layout.addField("KovVersion", FKind::ULong);
    layout.addField("L", FKind::Long);
    layout.addField("S", FKind::String, 10);
    layout.addField("I", FKind::Int);
    layout.addField("U", FKind::UInt);
    layout.addField("B", FKind::Bool);
    layout.addField("F", FKind::Float);
    layout.addField("D", FKind::Double);
    layout.addField("T", FKind::Timestamp);
    layout.addField("X", FKind::Blob);
    layout.addEnd("A", "one", true);
    layout.addEnd("M", "many", false);
    return layout;
}

Kov::FLayout named() {
    Kov::FLayout layout;
    layout.addField("KovObjectID", FKind::ULong);
    layout.addField("KovVersion", FKind::ULong);
    layout.addField("Name", FKind::String, 30);
    layout.addField("Active", FKind::Bool);
    layout.addEnd("Owns", "items", false);
    return layout;
}

void require(bool aCondition) {
    if (!aCondition) __builtin_trap();
}

void classFile(std::string_view aBytes, const Kov::FLayout& aLayout) {
    std::vector<Kov::FObject> records;
    std::string error;
    if (!Kov::decodeClassFile(aBytes, aLayout, records, error)) {
        require(!error.empty() && records.empty());
        return;
    }
    std::vector<const Kov::FObject*> order;
    for (const auto& record : records) order.push_back(&record);
    std::string first;
    require(Kov::encodeClassFile(aLayout, order, first, error));
    std::vector<Kov::FObject> again;
    require(Kov::decodeClassFile(first, aLayout, again, error));
    require(again.size() == records.size());
    order.clear();
    for (const auto& record : again) order.push_back(&record);
    std::string second;
    require(Kov::encodeClassFile(aLayout, order, second, error));
    require(first == second);
}

// A class file is read only when it is the one its header records.
void summedClassFile(std::string_view aBytes, const Kov::FLayout& aLayout) {
    Kov::FilesReader reader(aBytes);
    Kov::FilesFileSum recorded;
    if (!reader.readUInt64(recorded.size) || !reader.readUInt(recorded.checksum)) return;
    const std::string_view file = aBytes.substr(reader.position());
    std::string error;
    const bool matches = Kov::matchesFileSum(file, recorded, error);
    require(matches == (Kov::filesFileSum(file) == recorded));
    if (!matches) {
        require(!error.empty());
        return;
    }
    classFile(file, aLayout);
}

void header(std::string_view aBytes) {
    Kov::FilesHeader decoded;
    std::string error;
    if (!Kov::decodeHeader(aBytes, decoded, error)) {
        require(!error.empty());
        return;
    }
    const std::string first = Kov::encodeHeader(decoded);
    Kov::FilesHeader again;
    require(Kov::decodeHeader(first, again, error));
    require(Kov::encodeHeader(again) == first);
}

void marker(std::string_view aBytes) {
    Kov::FilesCommitRecord record;
    std::string error;
    if (!Kov::decodeCommitMarker(aBytes, record, error)) {
        require(!error.empty());
        return;
    }
    for (const Kov::FilesMarkedFile& file : record.files) require(Kov::isPlainFileName(file.name));
    require(Kov::encodeCommitMarker(record) == aBytes);
}

void layout(std::string_view aBytes) {
    Kov::FLayout decoded;
    std::string error;
    if (!Kov::decodeLayout(aBytes, decoded, error)) {
        require(!error.empty());
        return;
    }
    const std::string first = Kov::encodeLayout(decoded);
    Kov::FLayout again;
    require(Kov::decodeLayout(first, again, error));
    require(again == decoded && Kov::encodeLayout(again) == first);
}

// Whole entries write back to the very bytes they were read from; what
// follows them is the unfinished append that was ignored.
void journal(std::string_view aBytes) {
    Kov::FilesJournal decoded;
    std::string error;
    if (!Kov::decodeJournal(aBytes, decoded, error)) {
        require(!error.empty());
        return;
    }
    require(decoded.completeLength <= aBytes.size());
    std::string first;
    for (const Kov::FilesJournalEntry& entry : decoded.entries) {
        std::string bytes;
        require(Kov::encodeJournalEntry(entry, bytes, error));
        first += bytes;
    }
    require(first == aBytes.substr(0, decoded.completeLength));
    Kov::FilesJournal again;
    require(Kov::decodeJournal(first, again, error));
    require(again.entries == decoded.entries && again.completeLength == first.size());
}

// A change that applies writes back, against the header it was put on, as
// a change that makes the very same header.
void headerChange(std::string_view aBytes) {
    Kov::FilesHeader base;
    base.user = "u";
    base.passwordField = "p";
    base.nextObjectID = 17;
    base.versions["M_MODEL"] = 1;
    base.files["Book"] = 4;
    Kov::FilesHeader applied = base;
    std::string error;
    if (!Kov::applyHeaderChange(aBytes, applied, error)) {
        require(!error.empty() && Kov::encodeHeader(applied) == Kov::encodeHeader(base));
        return;
    }
    std::string change;
    require(Kov::encodeHeaderChange(base, applied, change));
    Kov::FilesHeader again = base;
    require(Kov::applyHeaderChange(change, again, error));
    require(Kov::encodeHeader(again) == Kov::encodeHeader(applied));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    if (aSize == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(aData) + 1, aSize - 1);
    static const Kov::FLayout theEveryKind = everyKind();
    static const Kov::FLayout theNamed = named();
    switch (aData[0] % 8) {
    case 0: header(bytes); break;
    case 1: classFile(bytes, theEveryKind); break;
    case 2: classFile(bytes, theNamed); break;
    case 3: marker(bytes); break;
    case 4: layout(bytes); break;
    case 5: journal(bytes); break;
    case 6: headerChange(bytes); break;
    case 7: summedClassFile(bytes, theNamed); break;
    }
    return 0;
}

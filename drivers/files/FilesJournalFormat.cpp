// FilesJournalFormat.cpp: writing and strictly reading the commit journal.
//
// The reader trusts nothing in a body whose checksum matched: every count
// is checked against the bytes left before anything is allocated, and every
// read is bounded by the body.
#include <drivers/files/FilesJournalFormat.h>

#include <drivers/files/FilesChecksum.h>
#include <drivers/files/FilesStream.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace Kov {

namespace {

constexpr char kMagic[4] = {'K', 'O', 'V', 'J'};
constexpr size_t kMaxInt32 = static_cast<size_t>(std::numeric_limits<int32_t>::max());

bool writeSized(FilesWriter& aWriter, std::string_view aBytes, const char* aWhat,
                std::string& anError) {
    if (aBytes.size() > kMaxInt32) {
        anError = std::string(aWhat) + " is too large for the journal";
        return false;
    }
    aWriter.writeInt(static_cast<int32_t>(aBytes.size()));
    aWriter.writeBytes(aBytes.data(), aBytes.size());
    return true;
}

// Writes aCount, the length of a list that follows; false, with anError
// naming aWhat, when it does not fit an int32.
bool writeCount(FilesWriter& aWriter, size_t aCount, const char* aWhat, std::string& anError) {
    if (aCount > kMaxInt32) {
        anError = std::string("too many ") + aWhat + " for the journal";
        return false;
    }
    aWriter.writeInt(static_cast<int32_t>(aCount));
    return true;
}

bool readSized(FilesReader& aReader, std::string& aBytes) {
    int32_t size;
    return aReader.readInt(size) && size >= 0 &&
           static_cast<size_t>(size) <= aReader.remaining() &&
           aReader.readBytes(static_cast<size_t>(size), aBytes);
}

bool decodeClass(FilesReader& aReader, FilesJournalClass& aClass) {
    int32_t count;
    if (!aReader.readText(aClass.name) || aClass.name.empty() ||
        !readSized(aReader, aClass.records) || !aReader.readInt(count) || count < 0 ||
        static_cast<size_t>(count) > aReader.remaining() / 4) {
        return false;
    }
    aClass.removed.resize(static_cast<size_t>(count));
    for (uint32_t& id : aClass.removed) {
        if (!aReader.readUInt(id)) return false;
    }
    return true;
}

bool decodeBody(std::string_view aBody, FilesJournalEntry& anEntry) {
    FilesReader reader(aBody);
    int32_t count;
    // A class takes at least a name, a NUL and two int32 counts.
    if (!reader.readUInt(anEntry.base) || !readSized(reader, anEntry.header) ||
        !reader.readInt(count) || count < 0 ||
        static_cast<size_t>(count) > reader.remaining() / 10) {
        return false;
    }
    anEntry.classes.resize(static_cast<size_t>(count));
    for (FilesJournalClass& changed : anEntry.classes) {
        if (!decodeClass(reader, changed)) return false;
    }
    return reader.atEnd();
}

// The first 16 bytes of the head of the entry aSequence, whose body is
// aLength bytes with the checksum aBodySum.
std::string headBefore(uint32_t aSequence, uint32_t aLength, uint32_t aBodySum) {
    FilesWriter head;
    head.writeBytes(kMagic, sizeof kMagic);
    head.writeUInt(aSequence);
    head.writeUInt(aLength);
    head.writeUInt(aBodySum);
    return head.take();
}

// Whether aBytes, fewer than a head, are how the head of the entry
// aSequence begins: the start of an append cut short.
bool beginsAHead(std::string_view aBytes, uint32_t aSequence) {
    const std::string start = headBefore(aSequence, 0, 0).substr(0, 8);
    const size_t known = std::min(aBytes.size(), start.size());
    return aBytes.substr(0, known) == std::string_view(start).substr(0, known);
}

// Whether aBytes are zeros only: an append whose size reached the disk and
// whose bytes did not (some file systems leave that after a power loss).
bool onlyZeros(std::string_view aBytes) {
    return std::all_of(aBytes.begin(), aBytes.end(), [](char aByte) { return aByte == '\0'; });
}

}  // namespace

bool encodeJournalEntry(const FilesJournalEntry& anEntry, std::string& aBytes,
                        std::string& anError) {
    FilesWriter body;
    body.writeUInt(anEntry.base);
    if (!writeSized(body, anEntry.header, "the header change", anError)) return false;
    if (!writeCount(body, anEntry.classes.size(), "classes", anError)) return false;
    for (const FilesJournalClass& changed : anEntry.classes) {
        body.writeText(changed.name);
        if (!writeSized(body, changed.records, "the records of a class", anError)) return false;
        if (!writeCount(body, changed.removed.size(), "removed records", anError)) return false;
        for (uint32_t id : changed.removed) body.writeUInt(id);
    }
    if (body.size() > std::numeric_limits<uint32_t>::max()) {
        anError = "the commit is too large for the journal";
        return false;
    }
    FilesWriter entry;
    entry.reserve(kFilesJournalHead + body.size());
    const std::string head = headBefore(anEntry.sequence, static_cast<uint32_t>(body.size()),
                                        filesChecksum(body.bytes()));
    entry.writeBytes(head.data(), head.size());
    entry.writeUInt(filesChecksum(head));
    entry.writeBytes(body.bytes().data(), body.size());
    aBytes = entry.take();
    return true;
}

bool decodeJournal(std::string_view aBytes, FilesJournal& aJournal, std::string& anError) {
    return decodeJournalTail(aBytes, 1, 0, aJournal, anError);
}

bool decodeJournalTail(std::string_view aBytes, uint32_t aFirstSequence, uint64_t anOffset,
                       FilesJournal& aTail, std::string& anError) {
    FilesJournal journal;
    size_t at = 0;
    while (at < aBytes.size()) {
        const std::string where = "the journal entry at byte " + std::to_string(anOffset + at);
        const uint32_t expected = aFirstSequence + static_cast<uint32_t>(journal.entries.size());
        const std::string_view rest = aBytes.substr(at);
        if (onlyZeros(rest)) break;  // an append cut short
        if (rest.size() < kFilesJournalHead) {
            if (beginsAHead(rest, expected)) break;  // an append cut short
            anError = where + " is cut off and does not begin like one";
            return false;
        }
        FilesReader head(rest.substr(0, kFilesJournalHead));
        std::string_view magic;
        uint32_t sequence;
        uint32_t length;
        uint32_t bodySum;
        uint32_t headSum;
        head.readBytes(sizeof kMagic, magic);
        head.readUInt(sequence);
        head.readUInt(length);
        head.readUInt(bodySum);
        head.readUInt(headSum);
        if (filesChecksum(rest.substr(0, kFilesJournalHead - 4)) != headSum ||
            magic != std::string_view(kMagic, sizeof kMagic)) {
            anError = where + " has a damaged head";
            return false;
        }
        if (sequence != expected) {
            anError = where + " is number " + std::to_string(sequence) + " where " +
                      std::to_string(expected) + " was due";
            return false;
        }
        if (length > rest.size() - kFilesJournalHead) break;  // an append cut short
        const std::string_view body = rest.substr(kFilesJournalHead, length);
        FilesJournalEntry entry;
        entry.sequence = sequence;
        if (filesChecksum(body) != bodySum) {
            anError = where + " does not match its checksum";
            return false;
        }
        if (!decodeBody(body, entry)) {
            anError = where + " is not well formed";
            return false;
        }
        journal.entries.push_back(std::move(entry));
        at += kFilesJournalHead + length;
        journal.completeLength = at;
    }
    aTail = std::move(journal);
    return true;
}

}  // namespace Kov

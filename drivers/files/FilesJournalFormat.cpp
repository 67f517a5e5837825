// FilesJournalFormat.cpp: writing and strictly reading the commit journal.
//
// The reader trusts nothing in a body whose checksum matched: every count
// is checked against the bytes left before anything is allocated, and every
// read is bounded by the body.
#include <drivers/files/FilesJournalFormat.h>

#include <drivers/files/FilesChecksum.h>
#include <drivers/files/FilesStream.h>

#include <limits>

namespace Kov {

namespace {

constexpr const char* kMagic = "KOVJOURNAL1";
constexpr const char* kChangeMagic = "KOVJOURNAL2";
constexpr const char* kEnd = "END";
constexpr size_t kMaxInt32 = static_cast<size_t>(std::numeric_limits<int32_t>::max());
// The least body: the magic, a sequence number, an empty header, no
// classes and the end text.
constexpr size_t kLeastBody = 12 + 4 + 4 + 4 + 4;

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
    std::string text;
    int32_t count;
    if (!reader.readText(text) || (text != kMagic && text != kChangeMagic)) return false;
    anEntry.headerChange = text == kChangeMagic;
    if (!reader.readUInt(anEntry.sequence) ||
        !readSized(reader, anEntry.header) || !reader.readInt(count) || count < 0 ||
        static_cast<size_t>(count) > reader.remaining() / 10) {
        return false;
    }
    anEntry.classes.resize(static_cast<size_t>(count));
    for (FilesJournalClass& changed : anEntry.classes) {
        if (!decodeClass(reader, changed)) return false;
    }
    return reader.readFinalText(kEnd);
}

}  // namespace

bool encodeJournalEntry(const FilesJournalEntry& anEntry, std::string& aBytes,
                        std::string& anError) {
    FilesWriter body;
    body.writeText(anEntry.headerChange ? kChangeMagic : kMagic);
    body.writeUInt(anEntry.sequence);
    if (!writeSized(body, anEntry.header, "the header", anError)) return false;
    if (!writeCount(body, anEntry.classes.size(), "classes", anError)) return false;
    for (const FilesJournalClass& changed : anEntry.classes) {
        body.writeText(changed.name);
        if (!writeSized(body, changed.records, "the records of a class", anError)) return false;
        if (!writeCount(body, changed.removed.size(), "removed records", anError)) return false;
        for (uint32_t id : changed.removed) body.writeUInt(id);
    }
    body.writeText(kEnd);
    if (body.size() > std::numeric_limits<uint32_t>::max()) {
        anError = "the commit is too large for the journal";
        return false;
    }
    FilesWriter entry;
    entry.reserve(8 + body.size());
    entry.writeUInt(static_cast<uint32_t>(body.size()));
    entry.writeUInt(filesChecksum(body.bytes()));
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
    while (aBytes.size() - at >= 8) {
        FilesReader prefix(aBytes.substr(at, 8));
        uint32_t length;
        uint32_t checksum;
        prefix.readUInt(length);
        prefix.readUInt(checksum);
        if (length < kLeastBody || length > aBytes.size() - at - 8) break;  // cut short
        const std::string_view body = aBytes.substr(at + 8, length);
        if (filesChecksum(body) != checksum) {
            // An unfinished append is always the last thing in the file: the
            // next commit cuts it off before it appends.  A whole entry with
            // bytes after it that fails its checksum is damage, and reading
            // past it would drop the commits that follow without a word.
            if (aBytes.size() - at - 8 > length) {
                anError = "the journal entry at byte " + std::to_string(anOffset + at) +
                          " does not match its checksum";
                return false;
            }
            break;  // cut short
        }
        FilesJournalEntry entry;
        const uint32_t expected = aFirstSequence + static_cast<uint32_t>(journal.entries.size());
        if (!decodeBody(body, entry)) {
            anError = "the journal entry at byte " + std::to_string(anOffset + at) + " is damaged";
            return false;
        }
        if (entry.sequence != expected) {
            anError = "the journal entry at byte " + std::to_string(anOffset + at) + " is number " +
                      std::to_string(entry.sequence) + " where " + std::to_string(expected) +
                      " was due";
            return false;
        }
        journal.entries.push_back(std::move(entry));
        at += 8 + length;
        journal.completeLength = at;
    }
    aTail = std::move(journal);
    return true;
}

}  // namespace Kov

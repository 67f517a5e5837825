// FilesHeaderFormat.cpp: writing and strictly reading the header file,
// and the header changes of the commit journal.
#include <drivers/files/FilesHeaderFormat.h>

#include <drivers/files/FilesChecksum.h>
#include <drivers/files/FilesStream.h>

namespace Kov {

namespace {

constexpr const char* kChecksumMark = "KOVCHECKSUM";
// The mark with its NUL, then the checksum.
constexpr size_t kTrailer = 12 + 4;

// The header's versions and generations as one list, in key order, as the
// reader sees it.
std::map<std::string, int32_t> entriesOf(const FilesHeader& aHeader) {
    std::map<std::string, int32_t> entries = aHeader.versions;
    for (const auto& [name, generation] : aHeader.files) {
        entries[name + kFilesGenerationSuffix] = generation;
    }
    return entries;
}

// Writes the count, then each key and value in the map's key order; readEntries bounds this count
// by the bytes left, so a count and entries that disagree fail there.
void writeEntries(FilesWriter& aWriter, const std::map<std::string, int32_t>& anEntries) {
    aWriter.writeInt(static_cast<int32_t>(anEntries.size()));
    for (const auto& [key, value] : anEntries) {
        aWriter.writeText(key);
        aWriter.writeInt(value);
    }
}

// Reads the entry count and the entries onto aHeader.
bool readEntries(FilesReader& aReader, FilesHeader& aHeader, std::string& anError) {
    int32_t count;
    if (!aReader.readInt(count)) {
        anError = "the header is cut off before its version entries";
        return false;
    }
    // An entry takes at least a NUL and an int32.
    if (count < 0 || static_cast<size_t>(count) > aReader.remaining() / 5) {
        anError = "the version count " + std::to_string(count) +
                  " does not fit the size of the header";
        return false;
    }
    for (int32_t n = 0; n < count; ++n) {
        std::string key;
        int32_t version;
        if (!aReader.readText(key) || !aReader.readInt(version)) {
            anError = "version entry " + std::to_string(n + 1) + " of " +
                      std::to_string(count) + " is cut off";
            return false;
        }
        const std::string_view suffix = kFilesGenerationSuffix;
        // Only a key strictly longer than the suffix is split off as a generation, so a key that
        // is the bare suffix stays a version. A key repeated later in the list overwrites the
        // earlier value.
        if (key.size() > suffix.size() &&
            key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0) {
            aHeader.files[key.substr(0, key.size() - suffix.size())] = version;
        } else {
            aHeader.versions[key] = version;
        }
    }
    return true;
}

// Trailing bytes fail the read: the header must end exactly where its last part does.
bool atEnd(const FilesReader& aReader, const char* aLast, std::string& anError) {
    if (aReader.atEnd()) return true;
    anError = std::to_string(aReader.remaining()) + " bytes follow the " + aLast;
    return false;
}

// Each sum is the name with its NUL, a 64-bit size and a 32-bit checksum, at least 13 bytes;
// readSums bounds its count by that.
void writeSums(FilesWriter& aWriter, const std::map<std::string, FilesFileSum>& aSums) {
    aWriter.writeInt(static_cast<int32_t>(aSums.size()));
    for (const auto& [name, sum] : aSums) {
        aWriter.writeText(name);
        aWriter.writeUInt64(sum.size);
        aWriter.writeUInt(sum.checksum);
    }
}

// Reads the class files' sums onto aHeader, whose generations are read.
bool readSums(FilesReader& aReader, FilesHeader& aHeader, std::string& anError) {
    int32_t count;
    // A sum takes at least a NUL and 12 bytes.
    if (!aReader.readInt(count) || count < 0 ||
        static_cast<size_t>(count) > aReader.remaining() / 13) {
        anError = "the class file sums are cut off";
        return false;
    }
    for (int32_t n = 0; n < count; ++n) {
        std::string name;
        FilesFileSum sum;
        if (!aReader.readText(name) || !aReader.readUInt64(sum.size) ||
            !aReader.readUInt(sum.checksum)) {
            anError = "class file sum " + std::to_string(n + 1) + " of " +
                      std::to_string(count) + " is cut off";
            return false;
        }
        // A sum may only name a class whose generation was already read, so readEntries must run
        // before readSums.
        if (aHeader.files.find(name) == aHeader.files.end()) {
            anError = "it records the sum of a class file of " + name + ", which has none";
            return false;
        }
        aHeader.sums[name] = sum;
    }
    return true;
}

}  // namespace

// Every header written here carries sums, the mark and a checksum over all bytes before it, the
// mark included. decodeHeader therefore reads it as checksummed.
std::string encodeHeader(const FilesHeader& aHeader) {
    FilesWriter writer;
    writer.writeText(aHeader.user);
    writer.writeText(aHeader.passwordField);
    writer.writeUInt(aHeader.nextObjectID);
    writeEntries(writer, entriesOf(aHeader));
    writeSums(writer, aHeader.sums);
    writer.writeText(kChecksumMark);
    writer.writeUInt(filesChecksum(writer.bytes()));
    return writer.take();
}

bool decodeHeader(std::string_view aBytes, FilesHeader& aHeader, std::string& anError) {
    FilesHeader header;
    const std::string_view mark(kChecksumMark, std::char_traits<char>::length(kChecksumMark) + 1);
    // Without the mark and its NUL exactly 16 bytes from the end, the bytes are read as another
    // program's header. Such a header has no sums and must end after its entries.
    if (aBytes.size() >= kTrailer && aBytes.substr(aBytes.size() - kTrailer, mark.size()) == mark) {
        std::string_view checked;
        std::string reason;
        if (!bytesBeforeChecksum(aBytes, checked, reason)) {
            anError = "the header does not match its checksum";
            return false;
        }
        // The checksum follows the checked bytes, which end with the mark. The mark is then cut
        // off so the reader stops before it.
        FilesReader trailer(aBytes.substr(checked.size()));
        trailer.readUInt(header.fileChecksum);
        aBytes = checked.substr(0, checked.size() - mark.size());
        header.checksummed = true;
    }
    FilesReader reader(aBytes);
    if (!reader.readText(header.user) || !reader.readText(header.passwordField) ||
        !reader.readUInt(header.nextObjectID)) {
        anError = "the header is cut off before its version entries";
        return false;
    }
    if (!readEntries(reader, header, anError)) return false;
    // A checksummed header must hold its sums and then end; an unchecksummed one must end after
    // its last entry.
    if (header.checksummed ? !readSums(reader, header, anError) ||
                                 !atEnd(reader, "class file sums", anError)
                           : !atEnd(reader, "last version entry", anError)) {
        return false;
    }
    // The caller's header is replaced only once every part has been read, so a failed read leaves
    // it as it was.
    aHeader = std::move(header);
    return true;
}

bool encodeHeaderChange(const FilesHeader& aBefore, const FilesHeader& anAfter,
                        std::string& aBytes) {
    // A change can record only the next object id and added or changed entries. A changed user,
    // password field or sums, or a removed entry, makes this return false, so the caller must
    // write a whole header instead.
    if (aBefore.user != anAfter.user || aBefore.passwordField != anAfter.passwordField ||
        aBefore.sums != anAfter.sums) {
        return false;
    }
    const std::map<std::string, int32_t> before = entriesOf(aBefore);
    const std::map<std::string, int32_t> after = entriesOf(anAfter);
    std::map<std::string, int32_t> changed;
    for (const auto& [key, value] : before) {
        if (after.find(key) == after.end()) return false;
    }
    // Only new or changed entries are written. With before {A:1, B:3} and after {A:2, B:3}, only
    // A:2 goes into the change.
    for (const auto& [key, value] : after) {
        auto old = before.find(key);
        if (old == before.end() || old->second != value) changed[key] = value;
    }
    FilesWriter writer;
    writer.writeUInt(anAfter.nextObjectID);
    writeEntries(writer, changed);
    aBytes = writer.take();
    return true;
}

bool applyHeaderChange(std::string_view aBytes, FilesHeader& aHeader, std::string& anError) {
    FilesReader reader(aBytes);
    // The change is read onto a copy and entries are added or overwritten, never removed, so a
    // cut-off change leaves aHeader untouched.
    FilesHeader header = aHeader;
    if (!reader.readUInt(header.nextObjectID)) {
        anError = "the header change is cut off before its next object id";
        return false;
    }
    if (!readEntries(reader, header, anError) ||
        !atEnd(reader, "last version entry", anError)) {
        return false;
    }
    aHeader = std::move(header);
    return true;
}

}  // namespace Kov

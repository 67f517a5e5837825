// FilesCommitMarker.cpp: writing and strictly reading commit markers.
#include <drivers/files/FilesCommitMarker.h>

#include <drivers/files/FilesStream.h>

#include <cstdint>

namespace Kov {

namespace {

constexpr const char* kMagic = "KOVCOMMIT1";
constexpr const char* kIdentifiedMagic = "KOVCOMMIT2";
constexpr const char* kEnd = "END";

void writeHalves(FilesWriter& aWriter, uint64_t aValue) {
    aWriter.writeUInt(static_cast<uint32_t>(aValue));
    aWriter.writeUInt(static_cast<uint32_t>(aValue >> 32));
}

bool readHalves(FilesReader& aReader, uint64_t& aValue) {
    uint32_t low;
    uint32_t high;
    if (!aReader.readUInt(low) || !aReader.readUInt(high)) return false;
    aValue = low | static_cast<uint64_t>(high) << 32;
    return true;
}

}  // namespace

bool isPlainFileName(std::string_view aName) {
    return !aName.empty() && aName != "." && aName != ".." &&
           aName.find('/') == std::string_view::npos &&
           aName.find('\0') == std::string_view::npos;
}

std::string encodeCommitMarker(const std::vector<std::string>& aNames) {
    FilesWriter writer;
    writer.writeText(kMagic);
    writer.writeInt(static_cast<int32_t>(aNames.size()));
    for (const std::string& name : aNames) writer.writeText(name);
    writer.writeText(kEnd);
    return writer.bytes();
}

std::string encodeIdentifiedCommitMarker(const FilesCommitRecord& aRecord) {
    FilesWriter writer;
    writer.writeText(kIdentifiedMagic);
    writeHalves(writer, aRecord.directoryInode);
    writeHalves(writer, aRecord.directoryGeneration);
    writer.writeInt(static_cast<int32_t>(aRecord.files.size()));
    for (const FilesMarkedFile& file : aRecord.files) {
        writer.writeText(file.name);
        writeHalves(writer, file.inode);
        writeHalves(writer, file.generation);
    }
    writer.writeText(kEnd);
    return writer.bytes();
}

bool decodeCommitMarker(std::string_view aBytes, FilesCommitRecord& aRecord,
                        std::string& anError) {
    FilesReader reader(aBytes);
    std::string text;
    FilesCommitRecord record;
    int32_t count;
    if (!reader.readText(text) || (text != kMagic && text != kIdentifiedMagic)) {
        anError = "it does not begin like a commit marker";
        return false;
    }
    record.identified = text == kIdentifiedMagic;
    if ((record.identified && !(readHalves(reader, record.directoryInode) &&
                                readHalves(reader, record.directoryGeneration))) ||
        !reader.readInt(count)) {
        anError = "it does not begin like a commit marker";
        return false;
    }
    if (count < 0 || static_cast<size_t>(count) > reader.remaining() / 2) {
        anError = "its name count does not fit its size";
        return false;
    }
    for (int32_t n = 0; n < count; ++n) {
        FilesMarkedFile file;
        if (!reader.readText(file.name) || !isPlainFileName(file.name) ||
            (record.identified &&
             !(readHalves(reader, file.inode) && readHalves(reader, file.generation)))) {
            anError = "name " + std::to_string(n + 1) + " is cut off or not a plain file name";
            return false;
        }
        record.files.push_back(std::move(file));
    }
    if (!reader.readFinalText(kEnd)) {
        anError = "it does not end like a commit marker";
        return false;
    }
    aRecord = std::move(record);
    return true;
}

bool decodeCommitMarker(std::string_view aBytes, std::vector<std::string>& aNames,
                        std::string& anError) {
    FilesCommitRecord record;
    if (!decodeCommitMarker(aBytes, record, anError)) return false;
    aNames.clear();
    for (FilesMarkedFile& file : record.files) aNames.push_back(std::move(file.name));
    return true;
}

}  // namespace Kov

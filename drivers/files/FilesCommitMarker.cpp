// FilesCommitMarker.cpp: writing and strictly reading commit markers.
#include <drivers/files/FilesCommitMarker.h>

#include <drivers/files/FilesChecksum.h>
#include <drivers/files/FilesStream.h>

#include <cstdint>

namespace Kov {

namespace {

// Written with writeText, so a NUL follows it; the decoder reads it back as text and compares, so
// a marker of another kind is refused at its first field.
constexpr const char* kMagic = "KOVCOMMIT";
constexpr const char* kEnd = "END";

}  // namespace

// The decoder runs this on every file name a marker holds, so that names with a directory part, or
// naming the directory or its parent, make the marker count as damaged.
bool isPlainFileName(std::string_view aName) {
    return !aName.empty() && aName != "." && aName != ".." &&
           aName.find('/') == std::string_view::npos &&
           aName.find('\0') == std::string_view::npos;
}

std::string encodeCommitMarker(const FilesCommitRecord& aRecord) {
    const bool known = aRecord.identified;
    FilesWriter writer;
    writer.writeText(kMagic);
    // When not identified, every identity below is written as 0, which is exactly what the decoder
    // demands of such a marker.
    writer.writeUInt(known ? 1 : 0);
    writer.writeUInt64(known ? aRecord.directoryInode : 0);
    writer.writeUInt64(known ? aRecord.directoryGeneration : 0);
    writer.writeInt(static_cast<int32_t>(aRecord.files.size()));
    for (const FilesMarkedFile& file : aRecord.files) {
        writer.writeText(file.name);
        writer.writeUInt64(known ? file.inode : 0);
        writer.writeUInt64(known ? file.generation : 0);
    }
    writer.writeText(kEnd);
    // The checksum covers everything from the magic text through END; bytesBeforeChecksum strips
    // and checks it before any field is parsed.
    writer.writeUInt(filesChecksum(writer.bytes()));
    return writer.take();
}

bool decodeCommitMarker(std::string_view aBytes, FilesCommitRecord& aRecord,
                        std::string& anError) {
    std::string_view body;
    if (!bytesBeforeChecksum(aBytes, body, anError)) return false;
    FilesReader reader(body);
    std::string text;
    uint32_t identified = 0;
    // Filled locally and moved into aRecord only after every check passes, so a failure leaves
    // aRecord as it was.
    FilesCommitRecord record;
    int32_t count;
    if (!reader.readText(text) || text != kMagic || !reader.readUInt(identified) ||
        identified > 1 || !reader.readUInt64(record.directoryInode) ||
        !reader.readUInt64(record.directoryGeneration) || !reader.readInt(count)) {
        anError = "it does not begin like a commit marker";
        return false;
    }
    record.identified = identified == 1;
    if (!record.identified && (record.directoryInode != 0 || record.directoryGeneration != 0)) {
        anError = "it gives the directory an identity it says it lacks";
        return false;
    }
    // A file takes at least its name's NUL and its identity.
    if (count < 0 || static_cast<size_t>(count) > reader.remaining() / 17) {
        anError = "its file count does not fit its size";
        return false;
    }
    for (int32_t n = 0; n < count; ++n) {
        FilesMarkedFile file;
        if (!reader.readText(file.name) || !isPlainFileName(file.name) ||
            !reader.readUInt64(file.inode) || !reader.readUInt64(file.generation)) {
            anError = "file " + std::to_string(n + 1) + " is cut off or not a plain file name";
            return false;
        }
        if (!record.identified && (file.inode != 0 || file.generation != 0)) {
            anError = "file " + std::to_string(n + 1) + " has an identity the marker says it lacks";
            return false;
        }
        record.files.push_back(std::move(file));
    }
    if (!reader.readFinalText(kEnd)) {
        anError = "it does not end like a commit marker";
        return false;
    }
    // Reached only when every file and the closing END were read.
    aRecord = std::move(record);
    return true;
}

}  // namespace Kov

// FilesHeaderFormat.cpp: writing and strictly reading the header file.
#include <drivers/files/FilesHeaderFormat.h>

#include <drivers/files/FilesStream.h>

namespace Kov {

std::string encodeHeader(const FilesHeader& aHeader) {
    FilesWriter writer;
    writer.writeText(aHeader.user);
    writer.writeText(aHeader.passwordField);
    writer.writeUInt(aHeader.nextObjectID);
    // One list, in key order, as the reader sees it.
    std::map<std::string, int32_t> entries = aHeader.versions;
    for (const auto& [name, generation] : aHeader.files) {
        entries[name + kFilesGenerationSuffix] = generation;
    }
    writer.writeInt(static_cast<int32_t>(entries.size()));
    for (const auto& [key, value] : entries) {
        writer.writeText(key);
        writer.writeInt(value);
    }
    return writer.bytes();
}

bool decodeHeader(std::string_view aBytes, FilesHeader& aHeader, std::string& anError) {
    FilesReader reader(aBytes);
    FilesHeader header;
    int32_t count;
    if (!reader.readText(header.user) || !reader.readText(header.passwordField) ||
        !reader.readUInt(header.nextObjectID) || !reader.readInt(count)) {
        anError = "the header is cut off before its version entries";
        return false;
    }
    // An entry takes at least a NUL and an int32.
    if (count < 0 || static_cast<size_t>(count) > reader.remaining() / 5) {
        anError = "the version count " + std::to_string(count) +
                  " does not fit the size of the header";
        return false;
    }
    for (int32_t n = 0; n < count; ++n) {
        std::string key;
        int32_t version;
        if (!reader.readText(key) || !reader.readInt(version)) {
            anError = "version entry " + std::to_string(n + 1) + " of " +
                      std::to_string(count) + " is cut off";
            return false;
        }
        const std::string_view suffix = kFilesGenerationSuffix;
        if (key.size() > suffix.size() &&
            key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0) {
            header.files[key.substr(0, key.size() - suffix.size())] = version;
        } else {
            header.versions[key] = version;
        }
    }
    if (!reader.atEnd()) {
        anError = std::to_string(reader.remaining()) + " bytes follow the last version entry";
        return false;
    }
    aHeader = std::move(header);
    return true;
}

}  // namespace Kov

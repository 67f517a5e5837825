// FilesCommitMarker.cpp: writing and strictly reading commit markers.
#include <drivers/files/FilesCommitMarker.h>

#include <drivers/files/FilesStream.h>

#include <cstdint>

namespace Kov {

namespace {

constexpr const char* kMagic = "KOVCOMMIT1";
constexpr const char* kEnd = "END";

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

bool decodeCommitMarker(std::string_view aBytes, std::vector<std::string>& aNames,
                        std::string& anError) {
    FilesReader reader(aBytes);
    std::string text;
    int32_t count;
    if (!reader.readText(text) || text != kMagic || !reader.readInt(count)) {
        anError = "it does not begin like a commit marker";
        return false;
    }
    if (count < 0 || static_cast<size_t>(count) > reader.remaining() / 2) {
        anError = "its name count does not fit its size";
        return false;
    }
    std::vector<std::string> names;
    for (int32_t n = 0; n < count; ++n) {
        if (!reader.readText(text) || !isPlainFileName(text)) {
            anError = "name " + std::to_string(n + 1) + " is cut off or not a plain file name";
            return false;
        }
        names.push_back(text);
    }
    if (!reader.readFinalText(kEnd)) {
        anError = "it does not end like a commit marker";
        return false;
    }
    aNames = std::move(names);
    return true;
}

}  // namespace Kov

// FilesChecksum.cpp: the CRC-32 of the store's files, from zlib.
#include <drivers/files/FilesChecksum.h>

#include <drivers/files/FilesStream.h>

#include <zlib.h>

namespace Kov {

uint32_t filesChecksum(std::string_view aBytes) {
    const auto* bytes = reinterpret_cast<const Bytef*>(aBytes.data());
    return static_cast<uint32_t>(::crc32_z(::crc32_z(0, nullptr, 0), bytes, aBytes.size()));
}

bool bytesBeforeChecksum(std::string_view aBytes, std::string_view& aChecked,
                         std::string& anError) {
    if (aBytes.size() < 4) {
        anError = "it is cut off";
        return false;
    }
    const std::string_view checked = aBytes.substr(0, aBytes.size() - 4);
    FilesReader trailer(aBytes.substr(checked.size()));
    uint32_t checksum = 0;
    trailer.readUInt(checksum);
    if (filesChecksum(checked) != checksum) {
        anError = "it does not match its checksum";
        return false;
    }
    aChecked = checked;
    return true;
}

}  // namespace Kov

// FilesChecksum.cpp: the CRC-32 of the store's files, from zlib.
#include <drivers/files/FilesChecksum.h>

#include <drivers/files/FilesStream.h>

#include <zlib.h>

#include <cstdio>

namespace Kov {

uint32_t filesChecksum(std::string_view aBytes) {
    return filesChecksum(static_cast<uint32_t>(::crc32_z(0, nullptr, 0)), aBytes);
}

uint32_t filesChecksum(uint32_t aSoFar, std::string_view aBytes) {
    const auto* bytes = reinterpret_cast<const Bytef*>(aBytes.data());
    return static_cast<uint32_t>(::crc32_z(aSoFar, bytes, aBytes.size()));
}

FilesFileSum filesFileSum(std::string_view aBytes) {
    FilesFileSum sum;
    sum.add(aBytes);
    return sum;
}

bool matchesFileSum(std::string_view aBytes, const FilesFileSum& aRecorded,
                    std::string& anError) {
    const FilesFileSum found = filesFileSum(aBytes);
    if (found == aRecorded) return true;
    char checksums[2][9];
    std::snprintf(checksums[0], sizeof checksums[0], "%08x", found.checksum);
    std::snprintf(checksums[1], sizeof checksums[1], "%08x", aRecorded.checksum);
    anError = "it is " + std::to_string(found.size) + " bytes with the checksum " +
              checksums[0] + ", where " + std::to_string(aRecorded.size) +
              " bytes with the checksum " + checksums[1] + " were written";
    return false;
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

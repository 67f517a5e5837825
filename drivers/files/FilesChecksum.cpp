// FilesChecksum.cpp: the CRC-32 of the store's files, from zlib.
#include <drivers/files/FilesChecksum.h>

#include <zlib.h>

namespace Kov {

uint32_t filesChecksum(std::string_view aBytes) {
    const auto* bytes = reinterpret_cast<const Bytef*>(aBytes.data());
    return static_cast<uint32_t>(::crc32_z(::crc32_z(0, nullptr, 0), bytes, aBytes.size()));
}

}  // namespace Kov

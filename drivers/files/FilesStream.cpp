// FilesStream.cpp: little-endian encoding into, and bounded decoding from,
// in-memory byte buffers.
//
// Values are assembled and taken apart by shifting, never by copying a
// host integer, so the bytes are the same whatever the host's byte order or
// the width of its long.
#include <drivers/files/FilesStream.h>

#include <bit>
#include <cstring>
#include <limits>

namespace Kov {

static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4,
              "the store's float encoding needs IEEE 754 single precision");
static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == 8,
              "the store's double encoding needs IEEE 754 double precision");

void FilesWriter::writeText(std::string_view aText) {
    const size_t nul = aText.find('\0');
    if (nul != std::string_view::npos) aText = aText.substr(0, nul);
    myBytes.append(aText.data(), aText.size());
    myBytes.push_back('\0');
}

void FilesWriter::writeBytes(const void* aData, size_t aSize) {
    if (aSize == 0) return;
    myBytes.append(static_cast<const char*>(aData), aSize);
}

bool FilesReader::readText(std::string& aValue) {
    std::string_view text;
    if (!readText(text)) return false;
    aValue.assign(text);
    return true;
}

bool FilesReader::readText(std::string_view& aValue) {
    const size_t nul = myBytes.find('\0', myPosition);
    if (nul == std::string_view::npos) return false;
    aValue = myBytes.substr(myPosition, nul - myPosition);
    myPosition = nul + 1;
    return true;
}

bool FilesReader::readFinalText(std::string_view aText) {
    std::string_view text;
    return readText(text) && text == aText && atEnd();
}

bool FilesReader::readBool(bool& aValue) {
    if (remaining() < 1) return false;
    const unsigned char byte = static_cast<unsigned char>(myBytes[myPosition]);
    if (byte > 1) return false;
    ++myPosition;
    aValue = byte == 1;
    return true;
}

bool FilesReader::readBytes(size_t aSize, std::string& aValue) {
    std::string_view bytes;
    if (!readBytes(aSize, bytes)) return false;
    aValue.assign(bytes);
    return true;
}

bool FilesReader::readBytes(size_t aSize, std::string_view& aValue) {
    if (remaining() < aSize) return false;
    aValue = myBytes.substr(myPosition, aSize);
    myPosition += aSize;
    return true;
}

}  // namespace Kov

// FilesStream.h: the byte encodings of the flat-file store.
//
// Every file of a flat-file store is built in memory with a FilesWriter and
// read back from memory with a FilesReader; the file layer moves whole
// buffers to and from disk.  The encodings are fixed on every host:
//   int32   4 bytes, little-endian, two's complement (unsigned values use
//           the same 4 bytes);
//   float   the 4 bytes of its IEEE 754 single-precision value, little-endian;
//   double  the 8 bytes of its IEEE 754 double-precision value, little-endian;
//   uint64  8 bytes, little-endian (sizes and file identities);
//   bool    one byte, 0 or 1;
//   text    the bytes of the string, then one NUL byte.
//
// A FilesReader never reads past the end of its buffer: every read checks
// the bytes left first and answers false, consuming nothing, when they are
// too few or the bytes do not form a value (a bool byte other than 0 or 1, a
// text with no NUL before the end).
//
// Thread-safety: none; one object per thread.
#ifndef KOV_DRIVERS_FILES_FILES_STREAM_H
#define KOV_DRIVERS_FILES_FILES_STREAM_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace Kov {

// The writers of fixed-size values are inline: a class file is written value
// by value, and a call per value is a good part of writing it.
class FilesWriter {
public:
    void writeInt(int32_t aValue) { appendLittleEndian(static_cast<uint32_t>(aValue), 4); }
    void writeUInt(uint32_t aValue) { appendLittleEndian(aValue, 4); }
    void writeUInt64(uint64_t aValue) { appendLittleEndian(aValue, 8); }
    // The bytes up to the first NUL of aText (all of them when there is
    // none), then a NUL.
    void writeText(std::string_view aText);
    void writeBool(bool aValue) { myBytes.push_back(aValue ? 1 : 0); }
    void writeFloat(float aValue) { appendLittleEndian(std::bit_cast<uint32_t>(aValue), 4); }
    void writeDouble(double aValue) { appendLittleEndian(std::bit_cast<uint64_t>(aValue), 8); }
    void writeBytes(const void* aData, size_t aSize);
    // Room for at least aSize bytes in all, so that writing them does not
    // move the buffer again and again.
    void reserve(size_t aSize) { myBytes.reserve(aSize); }

    const std::string& bytes() const { return myBytes; }
    // The bytes written, taken out of the writer.
    std::string take() { return std::move(myBytes); }
    // Forgets the bytes written, keeping the room they took.
    void clear() { myBytes.clear(); }
    size_t size() const { return myBytes.size(); }

private:
    // The bytes are assembled first and appended at once.
    void appendLittleEndian(uint64_t aValue, int aByteCount) {
        char bytes[8];
        for (int i = 0; i < aByteCount; ++i) {
            bytes[i] = static_cast<char>((aValue >> (8 * i)) & 0xFF);
        }
        myBytes.append(bytes, static_cast<size_t>(aByteCount));
    }

    std::string myBytes;
};

class FilesReader {
public:
    explicit FilesReader(std::string_view aBytes) : myBytes(aBytes), myPosition(0) {}

    // The fixed-size reads are inline: a class file is read value by
    // value, and with the width known at the call a read is one load.
    bool readInt(int32_t& aValue) {
        uint32_t bits;
        if (!readUInt(bits)) return false;
        aValue = static_cast<int32_t>(bits);
        return true;
    }
    bool readUInt(uint32_t& aValue) {
        uint64_t bits;
        if (!readUInt64(bits, 4)) return false;
        aValue = static_cast<uint32_t>(bits);
        return true;
    }
    bool readUInt64(uint64_t& aValue) { return readUInt64(aValue, 8); }
    // The bytes before the next NUL; the NUL is consumed too.
    bool readText(std::string& aValue);
    // The same, viewed in the reader's buffer.
    bool readText(std::string_view& aValue);
    bool readBool(bool& aValue);
    bool readFloat(float& aValue) {
        uint64_t bits;
        if (!readUInt64(bits, 4)) return false;
        aValue = std::bit_cast<float>(static_cast<uint32_t>(bits));
        return true;
    }
    bool readDouble(double& aValue) {
        uint64_t bits;
        if (!readUInt64(bits, 8)) return false;
        aValue = std::bit_cast<double>(bits);
        return true;
    }
    // Exactly aSize bytes.
    bool readBytes(size_t aSize, std::string& aValue);
    // The same, as a view of the bytes being read.
    bool readBytes(size_t aSize, std::string_view& aValue);

    size_t remaining() const { return myBytes.size() - myPosition; }
    size_t position() const { return myPosition; }
    bool atEnd() const { return myPosition == myBytes.size(); }
    // Whether the next text is aText and nothing follows it: how every
    // file of the store ends.
    bool readFinalText(std::string_view aText);

private:
    // aByteCount bytes, least significant first.
    bool readUInt64(uint64_t& aValue, int aByteCount) {
        if (remaining() < static_cast<size_t>(aByteCount)) return false;
        uint64_t value = 0;
        for (int i = 0; i < aByteCount; ++i) {
            value |= static_cast<uint64_t>(static_cast<unsigned char>(myBytes[myPosition + i]))
                     << (8 * i);
        }
        myPosition += static_cast<size_t>(aByteCount);
        aValue = value;
        return true;
    }

    std::string_view myBytes;
    size_t myPosition;
};

}  // namespace Kov

#endif

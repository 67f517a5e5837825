// Bytes.h: expected file contents built by hand, value by value, in the
// store's little-endian encodings.
#ifndef KOV_TESTS_DRIVERS_FILES_BYTES_H
#define KOV_TESTS_DRIVERS_FILES_BYTES_H

#include <cstdint>
#include <cstring>
#include <string>

namespace kovtest {

class Bytes {
public:
    Bytes& i32(uint32_t aValue) {
        for (int i = 0; i < 4; ++i) myBytes.push_back(static_cast<char>((aValue >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& u64(uint64_t aValue) {
        i32(static_cast<uint32_t>(aValue));
        return i32(static_cast<uint32_t>(aValue >> 32));
    }
    Bytes& f32(float aValue) {
        uint32_t bits;
        std::memcpy(&bits, &aValue, 4);
        return i32(bits);
    }
    Bytes& f64(double aValue) {
        uint64_t bits;
        std::memcpy(&bits, &aValue, 8);
        return u64(bits);
    }
    Bytes& raw(const std::string& aText) {
        myBytes += aText;
        return *this;
    }
    Bytes& text(const std::string& aText) {
        myBytes += aText;
        myBytes.push_back('\0');
        return *this;
    }
    // A class file's String: its length, its bytes and a NUL.
    Bytes& string(const std::string& aText) {
        return i32(static_cast<uint32_t>(aText.size())).text(aText);
    }
    Bytes& byte(unsigned char aByte) {
        myBytes.push_back(static_cast<char>(aByte));
        return *this;
    }
    const std::string& str() const { return myBytes; }

private:
    std::string myBytes;
};

}  // namespace kovtest

#endif

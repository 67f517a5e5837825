// FilesLayoutFormat.cpp: writing and strictly reading layout files.
#include <drivers/files/FilesLayoutFormat.h>

#include <drivers/files/FilesChecksum.h>
#include <drivers/files/FilesStream.h>

#include <cstdint>

namespace Kov {

namespace {

constexpr const char* kMagic = "KOVLAYOUT";
constexpr const char* kEnd = "END";
// The two end codes sit just past the attribute kinds, so a single byte tells a field from an
// association end and which sort of end it is.
constexpr uint8_t kOneEnd = 10;
constexpr uint8_t kManyEnd = 11;

}  // namespace

// Walks the items in report order and looks each one up in ends() or fields() by item.index, so
// the file keeps fields and ends interleaved as they were reported.
std::string encodeLayout(const FLayout& aLayout) {
    FilesWriter writer;
    writer.writeText(kMagic);
    writer.writeInt(static_cast<int32_t>(aLayout.items().size()));
    for (const FLayout::Item& item : aLayout.items()) {
        if (item.isEnd) {
            const FEnd& end = aLayout.ends()[item.index];
            const uint8_t code = end.oneEnd ? kOneEnd : kManyEnd;
            writer.writeBytes(&code, 1);
            writer.writeText(end.association);
            writer.writeText(end.role);
            continue;
        }
        const FField& field = aLayout.fields()[item.index];
        const uint8_t code = static_cast<uint8_t>(field.kind);
        writer.writeBytes(&code, 1);
        writer.writeText(field.name);
        // Only a String item carries a maximum length, and decodeLayout reads one only for a
        // String, so both sides must keep this rule alike.
        if (field.kind == FKind::String) writer.writeInt(field.maxLength);
    }
    writer.writeText(kEnd);
    // The checksum is taken over every byte written so far, "END" included, and is then appended
    // after them.
    writer.writeUInt(filesChecksum(writer.bytes()));
    return writer.take();
}

bool decodeLayout(std::string_view aBytes, FLayout& aLayout, std::string& anError) {
    if (!bytesBeforeChecksum(aBytes, aBytes, anError)) return false;
    FilesReader reader(aBytes);
    std::string text;
    int32_t count;
    if (!reader.readText(text) || text != kMagic || !reader.readInt(count)) {
        anError = "it does not begin like a layout file";
        return false;
    }
    // An item takes at least its kind byte and a NUL.
    if (count < 0 || static_cast<size_t>(count) > reader.remaining() / 2) {
        anError = "its item count " + std::to_string(count) + " does not fit its size";
        return false;
    }
    // Items are collected in a local layout, and aLayout is replaced only once the whole file has
    // been read.
    FLayout layout;
    for (int32_t n = 0; n < count; ++n) {
        std::string code;
        std::string name;
        const std::string where = "item " + std::to_string(n + 1) + " of " + std::to_string(count);
        // Both sorts of item begin with a name (the attribute's or the association's), so it is
        // read before the kind is examined.
        if (!reader.readBytes(1, code) || !reader.readText(name)) {
            anError = where + " is cut off";
            return false;
        }
        const uint8_t kind = static_cast<uint8_t>(code[0]);
        if (kind == kOneEnd || kind == kManyEnd) {
            std::string role;
            if (!reader.readText(role)) {
                anError = where + " is cut off";
                return false;
            }
            layout.addEnd(name, role, kind == kOneEnd);
        } else if (kind <= static_cast<uint8_t>(FKind::Blob)) {
            int32_t maxLength = 0;
            if (static_cast<FKind>(kind) == FKind::String &&
                (!reader.readInt(maxLength) || maxLength < 0)) {
                anError = where + " has no usable maximum length";
                return false;
            }
            layout.addField(name, static_cast<FKind>(kind), maxLength);
        } else {
            anError = where + " has the unknown kind " + std::to_string(kind);
            return false;
        }
    }
    // Items beyond the stated count, or a missing "END", fail here.
    if (!reader.readFinalText(kEnd)) {
        anError = "it does not end like a layout file";
        return false;
    }
    aLayout = std::move(layout);
    return true;
}

}  // namespace Kov

// FilesSetHandler.cpp: an object's values into the store's 32-bit record,
// refusing what does not fit.
#include <drivers/files/FilesSetHandler.h>

#include <drivers/files/FilesTextCut.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace Kov {

FilesSetHandler::FilesSetHandler(const FLayout& aLayout, const char* aClassName,
                                 std::vector<FValue>& aValues)
    : TypedHandler(aLayout, aClassName), myValues(aValues), myID(0) {
    myValues.resize(aLayout.fields().size());
}

bool FilesSetHandler::fitsInt32(const String& aName, long aValue) {
    if (aValue >= std::numeric_limits<int32_t>::min() &&
        aValue <= std::numeric_limits<int32_t>::max()) {
        return true;
    }
    fail("FILES DRIVER: the value " + std::to_string(aValue) + " of " + className() + "." +
         static_cast<const char*>(aName) + " does not fit in 32 bits and cannot be stored");
    return false;
}

void FilesSetHandler::onAttribute(const String& aName, unsigned long& aValue) {
    const int index = nextField(aName, FKind::ULong);
    if (index < 0) return;
    if (aValue > std::numeric_limits<uint32_t>::max()) {
        fail("FILES DRIVER: the value " + std::to_string(aValue) + " of " + className() + "." +
             static_cast<const char*>(aName) + " does not fit in 32 bits and cannot be stored");
        return;
    }
    put(index, static_cast<uint32_t>(aValue));
    if (index == layout().idField()) myID = static_cast<uint32_t>(aValue);
}

void FilesSetHandler::onAttribute(const String& aName, long& aValue) {
    const int index = nextField(aName, FKind::Long);
    if (index >= 0 && fitsInt32(aName, aValue)) put(index, static_cast<int32_t>(aValue));
}

void FilesSetHandler::onAttribute(const String& aName, String& aValue) {
    const int index = nextField(aName, FKind::String);
    if (index < 0) return;
    // The file keeps a text cut to the attribute's maximum length; the table
    // keeps it the same way, so this model reads what a reopened one reads.
    const std::string_view text = static_cast<const char*>(aValue);
    const int32_t maxLength = layout().fields()[index].maxLength;
    const size_t kept = keptTextLength(text, static_cast<size_t>(maxLength));
    // A whole text ends at the String's own NUL: it is borrowed.
    put(index, kept == text.size() ? FText::borrowed(text.data(), kept) : FText(text.data(), kept));
}

void FilesSetHandler::onAttribute(const String& aName, bool& aValue) {
    const int index = nextField(aName, FKind::Bool);
    if (index < 0) return;
    // Read as a byte: a member the application never set may hold any bit
    // pattern, and any but 0 counts as true.
    unsigned char byte;
    std::memcpy(&byte, &aValue, 1);
    put(index, byte != 0);
}

void FilesSetHandler::onAttribute(const String& aName, Timestamp& aValue) {
    const int index = nextField(aName, FKind::Timestamp);
    if (index < 0 || !fitsInt32(aName, aValue.getAllDays()) ||
        !fitsInt32(aName, aValue.getAllSeconds())) {
        return;
    }
    put(index, FTimestamp{static_cast<int32_t>(aValue.getAllDays()),
                          static_cast<int32_t>(aValue.getAllSeconds())});
}

void FilesSetHandler::onAttribute(const String& aName, Blob& aValue) {
    const int index = nextField(aName, FKind::Blob);
    if (index < 0) return;
    FBlob blob;
    if (aValue.size() > 0) {
        blob = FBlob(std::string(static_cast<const char*>(aValue.getData()),
                                 static_cast<size_t>(aValue.size())));
    }
    put(index, std::move(blob));
}

}  // namespace Kov

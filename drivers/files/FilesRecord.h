// FilesRecord.h: the in-memory form of one stored object and of a class's
// record layout.
//
// FLayout lists what a class's handle() reports, in order: each attribute
// (name, kind, maximum length) and each association end (the association's
// name, the role, and whether the end holds one partner or many).  A class
// file record holds exactly these items in this order, so a layout is all
// it takes to read or write one.
//
// An end is found by its association and its role, compared apart: two
// ends of one class may read the same once joined (the role C of the
// association A_B and the role B_C of the association A), and must still
// keep their own links.
//
// FObject is one record: a value per attribute and an id list per
// association end, both by position in the layout, and the object id.  A
// table keeps every stored object of its class, so a record is packed into
// one heap block (see FObject's Block); values are read as FValue and
// changed through setValue/setValues.  The values are held in the width
// the store keeps (32 bits for every integer kind), so a record always fits
// its file format; the driver refuses values that do not fit before they
// reach a record.
//
// FAssociation is the id list of one end.  A one-end holds exactly one id,
// 0 meaning no partner: adding replaces it and removing any id clears it.  A
// many-end holds ids in link order: adding appends, removing takes out the
// first occurrence.
//
// Thread-safety: none; owned by one driver.
#ifndef KOV_DRIVERS_FILES_FILES_RECORD_H
#define KOV_DRIVERS_FILES_FILES_RECORD_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace Kov {

// The attribute kinds, in the order of the handler's operations.
enum class FKind : uint8_t {
    ULong, Long, String, Int, UInt, Bool, Float, Double, Timestamp, Blob
};

// The name of a kind, for messages.
const char* kindName(FKind aKind);

struct FTimestamp {
    int32_t days = 0;
    int32_t seconds = 0;
};

// The bytes of a text or blob value: its own copy, or borrowed.  A value
// read from a record (or from a class file's bytes) borrows: it points at
// the bytes there, valid while those are neither changed nor freed.
// Copying a value always makes an own copy; moving keeps what it was.
class FBytes {
protected:
    FBytes() = default;
    // An own copy of the aSize bytes at aBytes (none when aSize is 0), a
    // NUL after them when aNul.
    FBytes(const char* aBytes, size_t aSize, bool aNul);
    FBytes(FBytes&& anOther) noexcept;
    FBytes& operator=(FBytes&& anOther) noexcept;
    ~FBytes() { release(); }

    // The aSize bytes at aBytes, borrowed.
    void borrow(const char* aBytes, size_t aSize);
    const char* data() const { return myBytes; }
    size_t length() const { return mySize; }

private:
    void release();

    const char* myBytes = nullptr;  // null for none
    uint32_t mySize = 0;
    bool myOwned = false;
};

// The text of a String attribute: NUL-terminated, without NULs of its own
// (a String cannot hold one, and a class file's text ends at its NUL).
class FText : private FBytes {
public:
    FText() = default;
    // The aLength bytes at aText, or fewer up to their first NUL.
    FText(const char* aText, size_t aLength);
    FText(std::string_view aText) : FText(aText.data(), aText.size()) {}
    FText(const std::string& aText) : FText(aText.data(), aText.size()) {}
    FText(const FText& anOther) : FText(anOther.c_str(), anOther.size()) {}
    FText(FText&&) noexcept = default;
    FText& operator=(const FText& anOther);
    FText& operator=(FText&&) noexcept = default;
    // The aLength bytes at aText, borrowed; a NUL follows them there and
    // none is among them.
    static FText borrowed(const char* aText, size_t aLength);

    const char* c_str() const { return data() != nullptr ? data() : ""; }
    size_t size() const { return length(); }
    std::string_view view() const { return std::string_view(c_str(), size()); }
    // Byte-wise, each byte unsigned, as std::string compares: below 0, 0 or
    // above 0.
    int compare(const FText& anOther) const;
};

// The bytes of a Blob attribute.
class FBlob : private FBytes {
public:
    FBlob() = default;
    explicit FBlob(const std::string& aBytes) : FBytes(aBytes.data(), aBytes.size(), false) {}
    explicit FBlob(const char* aBytes) : FBlob(std::string(aBytes)) {}
    FBlob(const FBlob& anOther) : FBytes(anOther.data(), anOther.length(), false) {}
    FBlob(FBlob&&) noexcept = default;
    FBlob& operator=(const FBlob& anOther);
    FBlob& operator=(FBlob&&) noexcept = default;
    static FBlob borrowed(const char* aBytes, size_t aSize);

    std::string_view bytes() const { return std::string_view(data(), length()); }
};

// One stored value: uint32_t for unsigned long and unsigned int, int32_t for
// long and int, the others by their own type.
using FValue = std::variant<uint32_t, int32_t, FText, bool, float, double, FTimestamp, FBlob>;

// The position of type T among FValue's alternatives.
template <class T, size_t I = 0>
constexpr size_t indexOfAlternative() {
    if constexpr (std::is_same_v<std::variant_alternative_t<I, FValue>, T>) {
        return I;
    } else {
        return indexOfAlternative<T, I + 1>();
    }
}

// The empty value of a kind (0, false, "", day 0, no bytes).
FValue emptyValue(FKind aKind);
// Whether aValue holds the storage type of aKind.
bool holdsKind(const FValue& aValue, FKind aKind);
// Whether two values are the same stored value: of one type, and equal
// byte for byte (so a NaN is the same as itself, and 0.0 is not -0.0).
bool sameValue(const FValue& aLeft, const FValue& aRight);

class FAssociation {
public:
    explicit FAssociation(bool anOneEnd) : myOneEnd(anOneEnd), myPartner(0) {}

    bool isOneEnd() const { return myOneEnd; }
    void add(uint32_t anID);
    void remove(uint32_t anID);
    // One-end: the partner, 0 for none.
    uint32_t partner() const { return myPartner; }
    // Many-end: the partners in link order.
    const std::vector<uint32_t>& partners() const { return myPartners; }

    bool operator==(const FAssociation&) const = default;

private:
    bool myOneEnd;
    uint32_t myPartner;
    std::vector<uint32_t> myPartners;
};

// The address at which a name last arrived as the process's permanent text
// for it (see FilesRecordHandler): compared before the text itself, since
// objects report their names as the same permanent Strings every time.  A
// hint, not part of the layout: equality ignores it.
struct FNameHint {
    const char* text = nullptr;

    bool operator==(const FNameHint&) const { return true; }
};

struct FField {
    std::string name;
    FKind kind;
    int32_t maxLength;  // String only; 0 means unlimited
    mutable FNameHint known;

    bool operator==(const FField&) const = default;
};

struct FEnd {
    std::string association;
    std::string role;
    bool oneEnd;
    mutable FNameHint knownAssociation;
    mutable FNameHint knownRole;

    bool operator==(const FEnd&) const = default;
};

// How messages name an association end: its association, "_" and its role.
// Two ends may be named alike; they are never found by this name.
std::string endName(const std::string& anAssociation, const std::string& aRole);
inline std::string endName(const FEnd& anEnd) { return endName(anEnd.association, anEnd.role); }

class FLayout {
public:
    void addField(const std::string& aName, FKind aKind, int32_t aMaxLength = 0);
    void addEnd(const std::string& anAssociation, const std::string& aRole, bool anOneEnd);

    struct Item {
        bool isEnd;
        uint32_t index;  // into fields() or ends()
    };
    const std::vector<Item>& items() const { return myItems; }
    const std::vector<FField>& fields() const { return myFields; }
    const std::vector<FEnd>& ends() const { return myEnds; }

    // Position of the first unsigned long field named KovObjectID, -1 when
    // there is none.
    int idField() const { return myIDField; }
    // Position of the first unsigned long field named KovVersion, -1 when
    // there is none.
    int versionField() const { return myVersionField; }
    // Position of the field or end, -1 when absent.
    int fieldIndex(const std::string& aName) const;
    int endIndex(const std::string& anAssociation, const std::string& aRole) const;
    // The same items (names, kinds, maximum lengths, ends) in the same
    // order.
    bool operator==(const FLayout& anOther) const;
    // The fewest bytes a record of this layout can take in a class file.
    size_t minimalRecordSize() const { return myMinimalRecordSize; }

private:
    std::vector<Item> myItems;
    std::vector<FField> myFields;
    std::vector<FEnd> myEnds;
    int myIDField = -1;
    int myVersionField = -1;
    size_t myMinimalRecordSize = 0;
};

// The ends of one record: a fixed number of id lists, changed in place.
// Valid while the record is neither changed in its values, assigned nor
// destroyed.
template <class T>
class FItems {
public:
    FItems(T* aFirst, size_t aCount) : myFirst(aFirst), myCount(aCount) {}

    size_t size() const { return myCount; }
    bool empty() const { return myCount == 0; }
    T& operator[](size_t anIndex) const { return myFirst[anIndex]; }
    T* begin() const { return myFirst; }
    T* end() const { return myFirst + myCount; }

private:
    T* myFirst;
    size_t myCount;
};

class FObject;

// The values of one record, read by position; a text or blob read is
// borrowed from the record (see FText).
class FValues {
public:
    explicit FValues(const FObject& aRecord) : myRecord(&aRecord) {}
    size_t size() const;
    FValue operator[](size_t anIndex) const;

private:
    const FObject* myRecord;
};

class FObject {
public:
    // A record with no values and no ends, id 0 (an unused place).
    FObject() : myBlock(nullptr) {}
    // A record with the empty value of every field and no partners.
    explicit FObject(const FLayout& aLayout);
    // A record with these values (one per field, in layout order) and no
    // partners.
    FObject(const FLayout& aLayout, const std::vector<FValue>& aValues);
    FObject(const FObject& anOther);
    FObject(FObject&& anOther) noexcept : myBlock(anOther.myBlock) {
        anOther.myBlock = nullptr;
    }
    FObject& operator=(const FObject& anOther);
    FObject& operator=(FObject&& anOther) noexcept;
    ~FObject() { release(); }

    uint32_t getID() const { return myBlock != nullptr ? myBlock->id : 0; }
    // Where the record's block lies (null for none): a table tells the
    // library's heap advice where its records reach (HeapPages).
    const void* storage() const { return myBlock; }
    void setID(uint32_t anID);

    // The values, read by position: values()[i] is value(i).
    FValues values() const { return FValues(*this); }
    size_t valueCount() const { return myBlock != nullptr ? myBlock->values : 0; }
    FValue value(size_t anIndex) const;
    // Own copies of all the values, in order.
    std::vector<FValue> valueList() const;
    // Changes one value; a value of another kind than the one there, or a
    // text or blob, makes the record anew (ends kept).
    void setValue(size_t anIndex, const FValue& aValue);
    // Replaces the values (one per field, in layout order); the partners
    // stay.
    void setValues(const std::vector<FValue>& aValues);

    FItems<FAssociation> ends() { return {endsOf(myBlock), endCount()}; }
    FItems<const FAssociation> ends() const { return {endsOf(myBlock), endCount()}; }

    // Same id, same values (sameValue) and same links.
    bool sameAs(const FObject& anOther) const;
    // Same values, but for the one at anIgnored (none when negative).
    bool sameValues(const FObject& anOther, int anIgnored = -1) const;

private:
    friend class FRecordMaker;
    friend class FValueReader;

    // A table keeps every stored object of its class, so a record is one
    // block, packed: the counts and the id, the ends, a kind per value (the
    // index of its FValue alternative), each value in its own width (4
    // bytes for the 32-bit kinds, 1 for a bool, 8 for a double or
    // timestamp, 4 for a text or blob: its length), then the bytes of the
    // texts (each with its NUL) and blobs, in value order.  A text's place
    // is counted from the lengths before it rather than kept: a record of
    // a few short values then fits a small allocator block.  A record with
    // neither values nor ends has no block.
    struct Block {
        uint16_t values;
        uint16_t ends;
        uint32_t id;  // the record's object id
    };
    static_assert(sizeof(Block) % alignof(FAssociation) == 0, "the ends follow the counts");

    // A block with aCount values (copied), anEnds unlinked ends (end i a
    // one-end when aOneEnd(i)) and id 0; null for no values and no ends
    // unless aBare.
    template <class OneEnd>
    static Block* make(const FValue* aValues, size_t aCount, size_t anEnds, OneEnd aOneEnd,
                       bool aBare = false);
    // A block of aSize bytes with these counts, id 0 and no ends made yet.
    static Block* allocate(size_t aSize, size_t aCount, size_t anEnds);
    // Gives back a block whose ends are gone.
    static void free(Block* aBlock) noexcept;
    static FAssociation* endsOf(Block* aBlock);
    static const FAssociation* endsOf(const Block* aBlock);
    static const unsigned char* kindsOf(const Block* aBlock);
    // Where value anIndex starts, and where its text or blob bytes start
    // (for anIndex == the value count: the end of the block), counted from
    // the block's start.
    static size_t slotOf(const Block* aBlock, size_t anIndex);
    static size_t bytesOf(const Block* aBlock, size_t anIndex);
    // The bytes of the whole block.
    static size_t sizeOf(const Block* aBlock) { return bytesOf(aBlock, aBlock->values); }
    static constexpr size_t kTextTag = indexOfAlternative<FText>();
    static constexpr size_t kBlobTag = indexOfAlternative<FBlob>();
    // The bytes of text or blob anIndex (a text's NUL follows them),
    // borrowed, after checking that it has aTag.
    std::string_view bytesValue(size_t anIndex, size_t aTag) const;
    size_t endCount() const { return myBlock != nullptr ? myBlock->ends : 0; }
    // Takes the ends of aBlock's former owner over into this record's
    // block (same count), unlinking them there.
    void adoptEnds(Block* aFrom);
    void release();

    // The id is in the block too: a table holds a record per stored
    // object, and a record is this one pointer.
    Block* myBlock;
};

// The bytes a value of each FValue alternative takes in a record's fixed
// part: 4 for the 32-bit kinds and a text's or blob's length, 1 for a bool,
// 8 for a double or timestamp.
inline constexpr unsigned char kFValueWidths[] = {4, 4, 4, 1, 4, 8, 8, 4};

// Reads one record's values in place, in order of position, as a handler
// walking the layout asks for them: each read goes on from where the last
// one stopped instead of counting from the first value again (a read of an
// earlier value starts over).  Throws std::bad_variant_access, as
// FObject's reads do, for a value of another type.  Valid while the record
// is neither changed nor destroyed.
class FValueReader {
public:
    explicit FValueReader(const FObject& aRecord);

    template <class T>
    T fixedValue(size_t anIndex) {
        const unsigned char* slot = placeOf(anIndex, indexOfAlternative<T>());
        T value;
        std::memcpy(&value, slot, sizeof(T));
        return value;
    }
    std::string_view textValue(size_t anIndex) { return bytesValue(anIndex, FObject::kTextTag); }
    std::string_view blobValue(size_t anIndex) { return bytesValue(anIndex, FObject::kBlobTag); }

private:
    const unsigned char* placeOf(size_t anIndex, size_t aTag) {
        if (anIndex < myIndex) start();
        while (myIndex < anIndex) step();
        if (myKinds[anIndex] != aTag) throw std::bad_variant_access();
        return myFixed;
    }
    std::string_view bytesValue(size_t anIndex, size_t aTag) {
        uint32_t length;
        std::memcpy(&length, placeOf(anIndex, aTag), sizeof length);
        return std::string_view(reinterpret_cast<const char*>(myBytes), length);
    }
    // Onto the next value: past the fixed part of this one, and past its
    // bytes when it is a text (with its NUL) or blob.
    void step() {
        const unsigned char kind = myKinds[myIndex];
        if (kind == FObject::kTextTag || kind == FObject::kBlobTag) {
            uint32_t length;
            std::memcpy(&length, myFixed, sizeof length);
            myBytes += kind == FObject::kTextTag ? length + 1 : length;
        }
        myFixed += kFValueWidths[kind];
        ++myIndex;
    }
    // Back at the first value.
    void start();

    const FObject::Block* myBlock;
    const unsigned char* myKinds;
    // Where the value at myIndex sits, and where its bytes start if it has
    // any.
    size_t myIndex;
    const unsigned char* myFixed;
    const unsigned char* myBytes;
};

// Makes records of one layout value by value, straight into their block:
// for a reader that has the values one at a time, in layout order (a class
// file's), with no list of FValue in between.  Set every value once, in
// order of position, and the ends, then make().  Texts and blobs are
// copied into the record.
class FRecordMaker {
public:
    explicit FRecordMaker(const FLayout& aLayout);

    // A number, flag or timestamp, of the storage type of the field's kind.
    template <class T>
    void setFixed(size_t anIndex, const T& aValue) {
        std::memcpy(myImage.data() + mySlots[anIndex], &aValue, sizeof(T));
    }
    // The bytes of a text (a NUL follows them in the record; none is among
    // them) or blob.
    void setBytes(size_t anIndex, std::string_view aBytes);
    FAssociation& end(size_t anIndex) { return myEnds[anIndex]; }
    // The record of these values and ends, with the id of its KovObjectID
    // field (0 when the layout has none); the maker is then ready for the
    // next record (ends unlinked, values to be set anew).
    FObject make();

private:
    const FLayout& myLayout;
    // The record's kinds and fixed part as its block holds them.
    std::vector<unsigned char> myImage;
    // Where each value sits in myImage.
    std::vector<uint32_t> mySlots;
    std::string myTail;
    std::vector<FAssociation> myEnds;
};

inline size_t FValues::size() const { return myRecord->valueCount(); }
inline FValue FValues::operator[](size_t anIndex) const { return myRecord->value(anIndex); }

}  // namespace Kov

#endif

// FilesRecord.h: the in-memory form of one stored object and of a class's
// record layout.
//
// FLayout lists what a class's handle() reports, in order: each attribute
// (name, kind, maximum length) and each association end (the key
// association name + "_" + role, and whether the end holds one partner or
// many).  A class file record holds exactly these items in this order, so
// a layout is all it takes to read or write one.
//
// FObject is one record: a value per attribute and an id list per
// association end, both by position in the layout, and the object id; the
// values and the ends share one heap block.  The
// values are held in the width the store keeps (32 bits for every integer
// kind), so a record always fits its file format; the driver refuses
// values that do not fit before they reach a record.  A value takes 16
// bytes: texts and blobs are held by a pointer to their own heap block, an
// empty one by none, since a table keeps every stored object of its class.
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
#include <memory>
#include <string>
#include <string_view>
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

// The text of a String attribute: NUL-terminated, without NULs of its own
// (a String cannot hold one, and a class file's text ends at its NUL).
class FText {
public:
    FText() : myText(nullptr) {}
    // The aLength bytes at aText, or fewer up to their first NUL.
    FText(const char* aText, size_t aLength);
    FText(std::string_view aText) : FText(aText.data(), aText.size()) {}
    FText(const std::string& aText) : FText(aText.data(), aText.size()) {}
    FText(const FText& anOther) : FText(anOther.c_str(), anOther.size()) {}
    FText(FText&& anOther) noexcept : myText(anOther.myText) { anOther.myText = nullptr; }
    FText& operator=(const FText& anOther);
    FText& operator=(FText&& anOther) noexcept;
    ~FText() { delete[] myText; }

    const char* c_str() const { return myText != nullptr ? myText : ""; }
    size_t size() const;
    std::string_view view() const { return std::string_view(c_str(), size()); }
    // Byte-wise, each byte unsigned, as std::string compares: below 0, 0 or
    // above 0.
    int compare(const FText& anOther) const;

private:
    char* myText;  // null for the empty text
};

// The bytes of a Blob attribute.
class FBlob {
public:
    FBlob() = default;
    explicit FBlob(std::string aBytes);
    explicit FBlob(const char* aBytes) : FBlob(std::string(aBytes)) {}
    FBlob(const FBlob& anOther) : FBlob(std::string(anOther.bytes())) {}
    FBlob(FBlob&&) noexcept = default;
    FBlob& operator=(const FBlob& anOther);
    FBlob& operator=(FBlob&&) noexcept = default;

    std::string_view bytes() const;

private:
    std::unique_ptr<std::string> myBytes;  // null for no bytes
};

// One stored value: uint32_t for unsigned long and unsigned int, int32_t for
// long and int, the others by their own type.
using FValue = std::variant<uint32_t, int32_t, FText, bool, float, double, FTimestamp, FBlob>;
static_assert(sizeof(FValue) <= 16, "a stored value takes 16 bytes");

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

struct FField {
    std::string name;
    FKind kind;
    int32_t maxLength;  // String only; 0 means unlimited

    bool operator==(const FField&) const = default;
};

struct FEnd {
    std::string association;
    std::string role;
    std::string key;  // association + "_" + role
    bool oneEnd;

    bool operator==(const FEnd&) const = default;
};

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
    // Position of the field or end, -1 when absent.
    int fieldIndex(const std::string& aName) const;
    int endIndex(const std::string& aKey) const;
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
    size_t myMinimalRecordSize = 0;
};

// The values or the ends of one record: a fixed number of items, changed in
// place.  Valid while the record is neither assigned nor destroyed.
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

class FObject {
public:
    // A record with the empty value of every field and no partners.
    explicit FObject(const FLayout& aLayout);
    // A record with these values (one per field, in layout order) and no
    // partners.
    FObject(const FLayout& aLayout, std::vector<FValue>&& aValues);
    FObject(const FObject& anOther);
    FObject(FObject&& anOther) noexcept : myBlock(anOther.myBlock), myID(anOther.myID) {
        anOther.myBlock = nullptr;
    }
    FObject& operator=(const FObject& anOther);
    FObject& operator=(FObject&& anOther) noexcept;
    ~FObject() { release(); }

    uint32_t getID() const { return myID; }
    void setID(uint32_t anID) { myID = anID; }

    FItems<FValue> values() { return {valuesOf(myBlock), valueCount()}; }
    FItems<const FValue> values() const { return {valuesOf(myBlock), valueCount()}; }
    FItems<FAssociation> ends() { return {endsOf(myBlock), endCount()}; }
    FItems<const FAssociation> ends() const { return {endsOf(myBlock), endCount()}; }
    // Replaces the values (one per field, in layout order); the partners
    // stay.
    void setValues(std::vector<FValue>&& aValues);
    // The same, with the values of aRecord (of the same layout), moved.
    void takeValues(FObject& aRecord);

    // Same id, same values (sameValue) and same links.
    bool sameAs(const FObject& anOther) const;
    bool sameValues(const FObject& anOther) const;

private:
    // A table keeps every stored object of its class, so a record is one
    // block: the counts, the values, then the ends.  A record with neither
    // has no block.
    struct Block {
        uint32_t values;
        uint32_t ends;
    };
    static_assert(sizeof(Block) % alignof(FValue) == 0 && sizeof(FValue) % alignof(FAssociation) == 0,
                  "a record's items follow each other aligned");

    FObject() : myBlock(nullptr), myID(0) {}
    // A block for aLayout's ends, all unlinked, and its values: aValues
    // moved in, or the empty value of each field when aValues is null.
    static Block* make(const FLayout& aLayout, std::vector<FValue>* aValues);
    static Block* copy(const Block* aBlock);
    static FValue* valuesOf(Block* aBlock);
    static const FValue* valuesOf(const Block* aBlock);
    static FAssociation* endsOf(Block* aBlock);
    static const FAssociation* endsOf(const Block* aBlock);
    size_t valueCount() const { return myBlock != nullptr ? myBlock->values : 0; }
    size_t endCount() const { return myBlock != nullptr ? myBlock->ends : 0; }
    void release();

    Block* myBlock;
    uint32_t myID;
};

}  // namespace Kov

#endif

// FilesRecord.cpp: record layouts, empty values and the id lists of
// association ends.
#include <drivers/files/FilesRecord.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <new>

namespace Kov {

namespace {

// Bytes that an item of each kind takes at least in a class file: a string
// is at least its int32 length and a NUL, a blob its int32 size.
size_t minimalSize(FKind aKind) {
    // Every kind not listed falls to the default of 4 bytes: ULong, Long, Int, UInt and Float as
    // 32-bit numbers, and Blob as its int32 size alone, since a blob may be empty.
    switch (aKind) {
    case FKind::Bool: return 1;
    case FKind::Double:
    case FKind::Timestamp: return 8;
    case FKind::String: return 5;
    default: return 4;
    }
}

}  // namespace

const char* kindName(FKind aKind) {
    switch (aKind) {
    case FKind::ULong: return "unsigned long";
    case FKind::Long: return "long";
    case FKind::String: return "String";
    case FKind::Int: return "int";
    case FKind::UInt: return "unsigned int";
    case FKind::Bool: return "bool";
    case FKind::Float: return "float";
    case FKind::Double: return "double";
    case FKind::Timestamp: return "Timestamp";
    case FKind::Blob: return "Blob";
    }
    // Reached only by a value outside the enumerators, as the switch covers all ten kinds.
    return "unknown";
}

FBytes::FBytes(const char* aBytes, size_t aSize, bool aNul) {
    // A zero size allocates nothing, so data() stays null and no NUL is added even when aNul is
    // set; FText's c_str then gives "" instead.
    if (aSize == 0) return;
    // One byte more when aNul, so the stored bytes end in a NUL that the size does not count:
    // copying "ab" with aNul takes 3 bytes and keeps mySize 2.
    char* copy = new char[aSize + (aNul ? 1 : 0)];
    std::memcpy(copy, aBytes, aSize);
    if (aNul) copy[aSize] = '\0';
    myBytes = copy;
    mySize = static_cast<uint32_t>(aSize);
    myOwned = true;
}

FBytes::FBytes(FBytes&& anOther) noexcept
    : myBytes(anOther.myBytes), mySize(anOther.mySize), myOwned(anOther.myOwned) {
    // The source is left empty and unowned, so its destructor deletes nothing that this object now
    // holds.
    anOther.myBytes = nullptr;
    anOther.mySize = 0;
    anOther.myOwned = false;
}

FBytes& FBytes::operator=(FBytes&& anOther) noexcept {
    if (this != &anOther) {
        // Frees this object's own bytes first; the swaps then leave anOther null and unowned, so
        // it never deletes what this object took over.
        release();
        std::swap(myBytes, anOther.myBytes);
        std::swap(mySize, anOther.mySize);
        std::swap(myOwned, anOther.myOwned);
    }
    return *this;
}

void FBytes::borrow(const char* aBytes, size_t aSize) {
    // Release keeps myOwned false, so the destructor never deletes borrowed bytes; a zero size
    // leaves the object empty rather than pointing at aBytes.
    release();
    if (aSize == 0) return;
    myBytes = aBytes;
    mySize = static_cast<uint32_t>(aSize);
}

void FBytes::release() {
    // Borrowed bytes belong to a record or a file buffer and are only forgotten here.
    if (myOwned) delete[] myBytes;
    myBytes = nullptr;
    mySize = 0;
    myOwned = false;
}

namespace {

// aLength, or fewer up to the first NUL among the bytes at aText.
size_t textLength(const char* aText, size_t aLength) {
    // For "ab\0cd" with aLength 5, memchr finds the NUL at offset 2 and the text is "ab"; without
    // a NUL the whole aLength counts.
    const void* nul = std::memchr(aText, '\0', aLength);
    return nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - aText) : aLength;
}

}  // namespace

// The cut length goes to FBytes with aNul set, so an own text always ends in a NUL that strcmp and
// c_str rely on.
FText::FText(const char* aText, size_t aLength) : FBytes(aText, textLength(aText, aLength), true) {}

FText FText::borrowed(const char* aText, size_t aLength) {
    FText text;
    text.borrow(aText, aLength);
    return text;
}

FText& FText::operator=(const FText& anOther) {
    // Copying through a temporary makes an own copy even when anOther only borrows, and the move
    // then frees this text's former bytes.
    if (this != &anOther) *this = FText(anOther);
    return *this;
}

// Neither text holds a NUL of its own, so strcmp sees them whole.
int FText::compare(const FText& anOther) const { return std::strcmp(c_str(), anOther.c_str()); }

FBlob FBlob::borrowed(const char* aBytes, size_t aSize) {
    FBlob blob;
    // A zero size leaves data() null, and bytes() then gives an empty view.
    blob.borrow(aBytes, aSize);
    return blob;
}

FBlob& FBlob::operator=(const FBlob& anOther) {
    if (this != &anOther) *this = FBlob(anOther);
    return *this;
}

FValue emptyValue(FKind aKind) {
    switch (aKind) {
    case FKind::ULong:
    // ULong and UInt share uint32_t, and Long and Int share int32_t, so a value does not tell
    // these kinds apart.
    case FKind::UInt: return uint32_t{0};
    case FKind::Long:
    case FKind::Int: return int32_t{0};
    case FKind::String: return FText();
    case FKind::Bool: return false;
    case FKind::Float: return 0.0f;
    case FKind::Double: return 0.0;
    case FKind::Timestamp: return FTimestamp{};
    case FKind::Blob: return FBlob{};
    }
    // Only a value outside the enumerators gets here.
    return int32_t{0};
}

bool holdsKind(const FValue& aValue, FKind aKind) {
    // Compares variant indexes only: a uint32_t value holds both ULong and UInt, for instance.
    return aValue.index() == emptyValue(aKind).index();
}

bool sameValue(const FValue& aLeft, const FValue& aRight) {
    // The index check comes first, so each std::get on aRight below finds the alternative aLeft
    // holds and cannot throw.
    if (aLeft.index() != aRight.index()) return false;
    if (const float* left = std::get_if<float>(&aLeft)) {
        return std::bit_cast<uint32_t>(*left) == std::bit_cast<uint32_t>(std::get<float>(aRight));
    }
    if (const double* left = std::get_if<double>(&aLeft)) {
        return std::bit_cast<uint64_t>(*left) == std::bit_cast<uint64_t>(std::get<double>(aRight));
    }
    if (const FText* left = std::get_if<FText>(&aLeft)) {
        return left->compare(std::get<FText>(aRight)) == 0;
    }
    if (const FBlob* left = std::get_if<FBlob>(&aLeft)) {
        // string_view equality compares sizes and then the bytes, so an empty blob with null data
        // equals any other empty blob.
        return left->bytes() == std::get<FBlob>(aRight).bytes();
    }
    if (const FTimestamp* left = std::get_if<FTimestamp>(&aLeft)) {
        const FTimestamp& right = std::get<FTimestamp>(aRight);
        return left->days == right.days && left->seconds == right.seconds;
    }
    if (const bool* left = std::get_if<bool>(&aLeft)) return *left == std::get<bool>(aRight);
    if (const int32_t* left = std::get_if<int32_t>(&aLeft)) {
        return *left == std::get<int32_t>(aRight);
    }
    // Every other alternative was handled above and the indexes match, so both sides hold uint32_t
    // here.
    return std::get<uint32_t>(aLeft) == std::get<uint32_t>(aRight);
}

void FAssociation::add(uint32_t anID) {
    if (myOneEnd) {
        // A one-end keeps a single id, so a second add replaces the first partner.
        myPartner = anID;
    } else {
        myPartners.push_back(anID);
    }
}

void FAssociation::remove(uint32_t anID) {
    if (myOneEnd) {
        // Any id clears a one-end, even one that is not its partner.
        myPartner = 0;
        return;
    }
    auto found = std::find(myPartners.begin(), myPartners.end(), anID);
    // Only the first occurrence goes; an id that is not listed leaves the list as it was.
    if (found != myPartners.end()) myPartners.erase(found);
}

void FLayout::addField(const std::string& aName, FKind aKind, int32_t aMaxLength) {
    // Only the first ULong field with this name counts; a field of another kind under the same
    // name is not taken as the id.
    if (myIDField < 0 && aKind == FKind::ULong && aName == "KovObjectID") {
        // The index recorded is the field's position in fields(), not in items(), because records
        // keep values by field position.
        myIDField = static_cast<int>(myFields.size());
    }
    if (myVersionField < 0 && aKind == FKind::ULong && aName == "KovVersion") {
        myVersionField = static_cast<int>(myFields.size());
    }
    // The item keeps the field's index before the push, so items() lists fields and ends
    // interleaved in the order they were added.
    myItems.push_back(Item{false, static_cast<uint32_t>(myFields.size())});
    myFields.push_back(FField{aName, aKind, aMaxLength, {}});
    myMinimalRecordSize += minimalSize(aKind);
}

void FLayout::addEnd(const std::string& anAssociation, const std::string& aRole,
                     bool anOneEnd) {
    // Ends count 4 bytes each toward the minimal record size.
    myItems.push_back(Item{true, static_cast<uint32_t>(myEnds.size())});
    myEnds.push_back(FEnd{anAssociation, aRole, anOneEnd, {}, {}});
    myMinimalRecordSize += 4;
}

bool FLayout::operator==(const FLayout& anOther) const {
    // Ends and fields are compared in their interleaved order, so one field moved past an end
    // makes the layouts differ; the name hints are ignored through FNameHint.
    if (myItems.size() != anOther.myItems.size()) return false;
    for (size_t i = 0; i < myItems.size(); ++i) {
        const Item& mine = myItems[i];
        const Item& other = anOther.myItems[i];
        if (mine.isEnd != other.isEnd) return false;
        const bool same = mine.isEnd ? myEnds[mine.index] == anOther.myEnds[other.index]
                                     : myFields[mine.index] == anOther.myFields[other.index];
        if (!same) return false;
    }
    return true;
}

// Linear search; a duplicate name yields its first position.
int FLayout::fieldIndex(const std::string& aName) const {
    for (size_t i = 0; i < myFields.size(); ++i) {
        if (myFields[i].name == aName) return static_cast<int>(i);
    }
    return -1;
}

int FLayout::endIndex(const std::string& anAssociation, const std::string& aRole) const {
    for (size_t i = 0; i < myEnds.size(); ++i) {
        if (myEnds[i].association == anAssociation && myEnds[i].role == aRole) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string endName(const std::string& anAssociation, const std::string& aRole) {
    return anAssociation + "_" + aRole;
}

namespace {

// The FValue alternatives, as a record's block tags its values.
enum Tag : unsigned char { TagUInt, TagInt, TagText, TagBool, TagFloat, TagDouble, TagTime, TagBlob };
// The tags follow the FValue alternatives in order, so a value's index() is its tag; a ninth
// alternative would need a tag and a width.
static_assert(std::variant_size_v<FValue> == 8, "every alternative has its tag");

// The bytes a value of a tag takes in a block's fixed part: 4 for the
// 32-bit kinds and a text's or blob's length, 1 for a bool, 8 for a double
// or timestamp.  A table: a read adds up the widths before its value.
constexpr auto& kWidths = kFValueWidths;
static_assert(sizeof kWidths == std::variant_size_v<FValue>);
// These positions are what the 1- and 8-byte entries of the width table assume.
static_assert(TagBool == 3 && TagDouble == 5 && TagTime == 6);

size_t widthOf(unsigned char aTag) { return kWidths[aTag]; }

bool hasBytes(unsigned char aTag) { return aTag == TagText || aTag == TagBlob; }

template <class T>
void put(unsigned char* aPlace, const T& aValue) {
    std::memcpy(aPlace, &aValue, sizeof(T));
}

template <class T>
T take(const unsigned char* aPlace) {
    T value;
    std::memcpy(&value, aPlace, sizeof(T));
    return value;
}

// The bytes a text or blob of aLength keeps after the fixed part (a text
// with its NUL).
size_t tailOf(unsigned char aTag, size_t aLength) { return aTag == TagText ? aLength + 1 : aLength; }

// A record's counts are 16 bits and a text's length 32.
void checkCounts(size_t aCount, size_t anEnds) {
    // Checked before any cast to the block's 16-bit counts, so a count of 70000 throws rather than
    // wrapping to 4464.
    if (aCount > UINT16_MAX || anEnds > UINT16_MAX) {
        throw std::length_error("a record of more than 65535 values or association ends");
    }
}

void checkLength(size_t aLength) {
    if (aLength > UINT32_MAX) throw std::length_error("a text or blob of more than 4 GiB");
}

}  // namespace

FAssociation* FObject::endsOf(Block* aBlock) {
    // The ends sit right after the 8-byte header, which the static_assert on Block keeps aligned
    // for FAssociation.
    return aBlock != nullptr ? reinterpret_cast<FAssociation*>(aBlock + 1) : nullptr;
}

const FAssociation* FObject::endsOf(const Block* aBlock) {
    return aBlock != nullptr ? reinterpret_cast<const FAssociation*>(aBlock + 1) : nullptr;
}

const unsigned char* FObject::kindsOf(const Block* aBlock) {
    return reinterpret_cast<const unsigned char*>(endsOf(aBlock) + aBlock->ends);
}

size_t FObject::slotOf(const Block* aBlock, size_t anIndex) {
    // The block's parts are header, ends, one kind byte per value, the fixed slots, then the text
    // and blob bytes; with 3 values, slot 0 is first + 3.
    const size_t first = sizeof(Block) + aBlock->ends * sizeof(FAssociation);
    const unsigned char* kinds = reinterpret_cast<const unsigned char*>(aBlock) + first;
    size_t slot = first + aBlock->values;
    // For kinds uint32, text and bool, slot 1 is first + 3 + 4 and slot 2 is first + 3 + 8.
    for (size_t i = 0; i < anIndex; ++i) slot += widthOf(kinds[i]);
    return slot;
}

size_t FObject::bytesOf(const Block* aBlock, size_t anIndex) {
    const unsigned char* base = reinterpret_cast<const unsigned char*>(aBlock);
    const unsigned char* kinds = kindsOf(aBlock);
    const size_t first = slotOf(aBlock, 0);
    size_t fixed = 0;
    size_t tail = 0;
    for (size_t i = 0; i < aBlock->values; ++i) {
        // Only texts and blobs before anIndex push its bytes further, while every value's width is
        // added, so the sum starts past the whole fixed part; a text "ab" before it adds 3.
        if (i < anIndex && hasBytes(kinds[i])) {
            // The length is read at that value's own slot, since fixed holds the widths of the
            // values before it at this point.
            tail += tailOf(kinds[i], take<uint32_t>(base + first + fixed));
        }
        fixed += widthOf(kinds[i]);
    }
    return first + fixed + tail;
}

FObject::Block* FObject::allocate(size_t aSize, size_t aCount, size_t anEnds) {
    checkCounts(aCount, anEnds);
    // Counts are checked before the memory is taken, so an oversize request throws without
    // allocating; the id starts at 0.
    return new (::operator new(aSize))
        Block{static_cast<uint16_t>(aCount), static_cast<uint16_t>(anEnds), 0};
}

void FObject::free(Block* aBlock) noexcept {
    ::operator delete(aBlock);
}

// Filling a block cannot fail once its memory is there: the values are
// copied as bytes, and making an unlinked end allocates nothing.
template <class OneEnd>
FObject::Block* FObject::make(const FValue* aValues, size_t aCount, size_t anEnds,
                              OneEnd aOneEnd, bool aBare) {
    // A record with neither values nor ends has no block; aBare forces one, so that a nonzero id
    // has a place to live.
    if (aCount == 0 && anEnds == 0 && !aBare) return nullptr;
    const size_t kinds = sizeof(Block) + anEnds * sizeof(FAssociation);
    size_t fixed = 0;
    size_t tail = 0;
    // The first pass sizes the block so that a single allocation holds it all; a text "ab" adds 4
    // to fixed and 3 to tail.
    for (size_t i = 0; i < aCount; ++i) {
        const auto tag = static_cast<unsigned char>(aValues[i].index());
        fixed += widthOf(tag);
        if (const FText* text = std::get_if<FText>(&aValues[i])) tail += tailOf(tag, text->size());
        if (const FBlob* blob = std::get_if<FBlob>(&aValues[i])) {
            tail += tailOf(tag, blob->bytes().size());
        }
    }
    Block* block = allocate(kinds + aCount + fixed + tail, aCount, anEnds);
    FAssociation* ends = endsOf(block);
    // Each end starts unlinked, one-end or many-end as aOneEnd says, so making them allocates
    // nothing.
    for (size_t i = 0; i < anEnds; ++i) new (ends + i) FAssociation(aOneEnd(i));
    unsigned char* base = reinterpret_cast<unsigned char*>(block);
    unsigned char* tag = base + kinds;
    unsigned char* slot = tag + aCount;
    // Text and blob bytes are written from the end of the fixed part on, in value order, the order
    // that bytesOf and the reader walk.
    unsigned char* bytesAt = slot + fixed;
    for (size_t i = 0; i < aCount; ++i) {
        const FValue& value = aValues[i];
        tag[i] = static_cast<unsigned char>(value.index());
        std::string_view bytes;
        switch (tag[i]) {
        case TagUInt: put(slot, std::get<uint32_t>(value)); break;
        case TagInt: put(slot, std::get<int32_t>(value)); break;
        case TagBool: put(slot, std::get<bool>(value)); break;
        case TagFloat: put(slot, std::get<float>(value)); break;
        case TagDouble: put(slot, std::get<double>(value)); break;
        case TagTime: put(slot, std::get<FTimestamp>(value)); break;
        case TagText: bytes = std::get<FText>(value).view(); break;
        case TagBlob: bytes = std::get<FBlob>(value).bytes(); break;
        }
        // The slot of a text or blob holds its 32-bit length, which is how later reads find where
        // each tail starts.
        if (hasBytes(tag[i])) {
            checkLength(bytes.size());
            put(slot, static_cast<uint32_t>(bytes.size()));
            if (!bytes.empty()) std::memcpy(bytesAt, bytes.data(), bytes.size());
            // A text gets its NUL in the block, so a borrowed FText read from here can serve
            // c_str.
            if (tag[i] == TagText) bytesAt[bytes.size()] = '\0';
            bytesAt += tailOf(tag[i], bytes.size());
        }
        slot += widthOf(tag[i]);
    }
    return block;
}

// Fixed values are copied out; a text or blob is only borrowed from the block, valid while this
// record keeps it unchanged.
FValue FObject::value(size_t anIndex) const {
    const unsigned char* slot = reinterpret_cast<const unsigned char*>(myBlock) + slotOf(myBlock, anIndex);
    switch (kindsOf(myBlock)[anIndex]) {
    case TagUInt: return take<uint32_t>(slot);
    case TagInt: return take<int32_t>(slot);
    case TagBool: return take<bool>(slot);
    case TagFloat: return take<float>(slot);
    case TagDouble: return take<double>(slot);
    case TagTime: return take<FTimestamp>(slot);
    case TagText: {
        const std::string_view text = bytesValue(anIndex, kTextTag);
        return FText::borrowed(text.data(), text.size());
    }
    default: {
        // Only TagBlob reaches the default, as the tags before it cover the other seven
        // alternatives.
        const std::string_view bytes = bytesValue(anIndex, kBlobTag);
        return FBlob::borrowed(bytes.data(), bytes.size());
    }
    }
}

std::string_view FObject::bytesValue(size_t anIndex, size_t aTag) const {
    // Throws as std::get would when the value at anIndex is of another alternative.
    if (kindsOf(myBlock)[anIndex] != aTag) throw std::bad_variant_access();
    const unsigned char* base = reinterpret_cast<const unsigned char*>(myBlock);
    // bytesOf counts the tails of every earlier text and blob, so this read walks all the values
    // before anIndex.
    return std::string_view(reinterpret_cast<const char*>(base + bytesOf(myBlock, anIndex)),
                            take<uint32_t>(base + slotOf(myBlock, anIndex)));
}

FValueReader::FValueReader(const FObject& aRecord)
    : myBlock(aRecord.myBlock), myKinds(nullptr), myIndex(0), myFixed(nullptr), myBytes(nullptr) {
    // A record without a block has no values to read.
    if (myBlock == nullptr) return;
    // The kinds and both cursors are set only for a block; reading from a record without one has
    // no value to reach.
    myKinds = FObject::kindsOf(myBlock);
    start();
}

void FValueReader::start() {
    const unsigned char* base = reinterpret_cast<const unsigned char*>(myBlock);
    myIndex = 0;
    myFixed = base + FObject::slotOf(myBlock, 0);
    // bytesOf at index 0 is the end of the fixed part, where the first text or blob bytes lie.
    myBytes = base + FObject::bytesOf(myBlock, 0);
}

std::vector<FValue> FObject::valueList() const {
    std::vector<FValue> values;
    values.reserve(valueCount());
    for (size_t i = 0; i < valueCount(); ++i) {
        // Copied, not borrowed: the list may outlive the record's block.
        const FValue read = value(i);
        // Pushing a const lvalue copies, and FText's and FBlob's copy constructors make own bytes;
        // moving value(i) in directly would keep the borrow.
        values.push_back(read);
    }
    return values;
}

void FObject::setValue(size_t anIndex, const FValue& aValue) {
    const unsigned char tag = kindsOf(myBlock)[anIndex];
    // Only a value of the same fixed alternative can be written over its slot; texts and blobs
    // change the tail's size, and another alternative changes the width.
    if (tag == aValue.index() && tag != TagText && tag != TagBlob) {
        unsigned char* base = reinterpret_cast<unsigned char*>(myBlock);
        std::visit(
            [&](const auto& aHeld) {
                using T = std::decay_t<decltype(aHeld)>;
                // Keeps put from being instantiated for FText or FBlob, which hold pointers rather
                // than stored bytes.
                if constexpr (!std::is_same_v<T, FText> && !std::is_same_v<T, FBlob>) {
                    put(base + slotOf(myBlock, anIndex), aHeld);
                }
            },
            aValue);
        return;
    }
    // The record is remade from own copies, so a borrowed text or blob from this record stays
    // valid until setValues frees the old block.
    std::vector<FValue> values = valueList();
    values[anIndex] = aValue;
    setValues(values);
}

void FObject::adoptEnds(Block* aFrom) {
    FAssociation* from = endsOf(aFrom);
    FAssociation* to = endsOf(myBlock);
    // The new block's ends are already made unlinked by make, so move-assignment replaces them,
    // and the former ones are left for release to destroy.
    for (size_t i = 0; i < endCount(); ++i) to[i] = std::move(from[i]);
}

void FObject::setID(uint32_t anID) {
    if (myBlock == nullptr) {
        // A record without a block already reads id 0, so setting 0 makes nothing.
        if (anID == 0) return;
        // A bare block with no values or ends exists only to hold the id.
        myBlock = make(nullptr, 0, 0, [](size_t) { return false; }, true);
    }
    myBlock->id = anID;
}

void FObject::setValues(const std::vector<FValue>& aValues) {
    const uint32_t id = getID();
    // Points into the current block, which stays alive until the new one is made and its ends
    // adopted, so the lambda can read each end's kind.
    const FAssociation* ends = this->ends().begin();
    Block* block = make(aValues.data(), aValues.size(), endCount(),
                        [ends](size_t anEnd) { return ends[anEnd].isOneEnd(); }, id != 0);
    if (block != nullptr) block->id = id;
    Block* former = myBlock;
    myBlock = block;
    if (former != nullptr) {
        adoptEnds(former);
        // A temporary owner destroys the moved-from ends and frees the former block on leaving
        // scope.
        FObject old;
        old.myBlock = former;
    }
}

void FObject::release() {
    if (myBlock == nullptr) return;
    // Ends hold vectors, so they are destroyed before the raw memory goes back.
    for (FAssociation& end : ends()) end.~FAssociation();
    free(myBlock);
    myBlock = nullptr;
}

FObject::FObject(const FLayout& aLayout) : myBlock(nullptr) {
    std::vector<FValue> values;
    values.reserve(aLayout.fields().size());
    // One empty value per field, in layout order, so each value's kind matches its field's kind.
    for (const FField& field : aLayout.fields()) values.push_back(emptyValue(field.kind));
    myBlock = make(values.data(), values.size(), aLayout.ends().size(),
                   [&aLayout](size_t anEnd) { return aLayout.ends()[anEnd].oneEnd; });
}

FObject::FObject(const FLayout& aLayout, const std::vector<FValue>& aValues)
    : myBlock(nullptr) {
    // The value count comes from aValues and is not checked against the layout's fields.
    myBlock = make(aValues.data(), aValues.size(), aLayout.ends().size(),
                   [&aLayout](size_t anEnd) { return aLayout.ends()[anEnd].oneEnd; });
}

FObject::FObject(const FObject& anOther) : myBlock(nullptr) {
    if (anOther.myBlock == nullptr) return;
    // The values are bytes; the ends are copied one by one, so that a copy
    // that fails half way unmakes exactly the ends it made.
    const size_t size = sizeOf(anOther.myBlock);
    Block* block = allocate(size, anOther.myBlock->values, anOther.myBlock->ends);
    // The header, kinds, fixed part and tails copy as plain bytes; the ends are made again below
    // over their copied bytes.
    std::memcpy(block, anOther.myBlock, size);
    FAssociation* ends = endsOf(block);
    const FAssociation* from = endsOf(anOther.myBlock);
    size_t made = 0;
    try {
        for (; made < block->ends; ++made) new (ends + made) FAssociation(from[made]);
    } catch (...) {
        while (made > 0) ends[--made].~FAssociation();
        free(block);
        throw;
    }
    myBlock = block;
}

FObject& FObject::operator=(const FObject& anOther) {
    // The copy is made before anything changes, so if it throws, this record stays as it was.
    if (this != &anOther) *this = FObject(anOther);
    return *this;
}

FObject& FObject::operator=(FObject&& anOther) noexcept {
    if (this != &anOther) {
        // Frees this record's block and ends before taking over the other's pointer, leaving the
        // other with no block.
        release();
        myBlock = anOther.myBlock;
        anOther.myBlock = nullptr;
    }
    return *this;
}

bool FObject::sameValues(const FObject& anOther, int anIgnored) const {
    if (valueCount() != anOther.valueCount()) return false;
    for (size_t i = 0; i < valueCount(); ++i) {
        // A negative anIgnored never matches, because i is never negative.
        if (static_cast<int>(i) != anIgnored && !sameValue(value(i), anOther.value(i))) return false;
    }
    return true;
}

bool FObject::sameAs(const FObject& anOther) const {
    // The four-iterator std::equal also fails when the end counts differ.
    return getID() == anOther.getID() && sameValues(anOther) &&
           std::equal(ends().begin(), ends().end(), anOther.ends().begin(), anOther.ends().end());
}

namespace {

// The tag a record's block gives a value of aKind.
unsigned char tagOf(FKind aKind) { return static_cast<unsigned char>(emptyValue(aKind).index()); }

}  // namespace

FRecordMaker::FRecordMaker(const FLayout& aLayout) : myLayout(aLayout) {
    const size_t count = aLayout.fields().size();
    checkCounts(count, aLayout.ends().size());
    // The image begins with one kind byte per field, so the first slot sits right after the kinds,
    // matching a block's layout.
    size_t offset = count;
    for (const FField& field : aLayout.fields()) {
        const unsigned char tag = tagOf(field.kind);
        myImage.push_back(tag);
        mySlots.push_back(static_cast<uint32_t>(offset));
        offset += widthOf(tag);
    }
    // Grows the image to cover the fixed slots after the kinds, all zero until set.
    myImage.resize(offset);
    // One unlinked end per layout end, of its one-end or many-end kind.
    for (const FEnd& end : aLayout.ends()) myEnds.emplace_back(end.oneEnd);
}

void FRecordMaker::setBytes(size_t anIndex, std::string_view aBytes) {
    checkLength(aBytes.size());
    // The length goes in the value's slot, as in a block.
    setFixed(anIndex, static_cast<uint32_t>(aBytes.size()));
    // The tail is appended in call order, so texts and blobs must be set in order of position for
    // make's block to match bytesOf.
    myTail.append(aBytes);
    if (myImage[anIndex] == TagText) myTail.push_back('\0');
}

FObject FRecordMaker::make() {
    uint32_t id = 0;
    // The id comes from the KovObjectID field's slot as already set, so that value must be set
    // before make.
    if (myLayout.idField() >= 0) {
        std::memcpy(&id, myImage.data() + mySlots[static_cast<size_t>(myLayout.idField())],
                    sizeof id);
    }
    const size_t ends = myEnds.size();
    const size_t kinds = sizeof(FObject::Block) + ends * sizeof(FAssociation);
    FObject record;
    // A layout with neither fields nor ends makes a record with no block.
    if (myImage.empty() && ends == 0) return record;
    FObject::Block* block =
        FObject::allocate(kinds + myImage.size() + myTail.size(), mySlots.size(), ends);
    block->id = id;
    FAssociation* to = FObject::endsOf(block);
    for (size_t i = 0; i < ends; ++i) {
        new (to + i) FAssociation(std::move(myEnds[i]));
        // Each end is replaced by a fresh unlinked one after its lists move into the record, ready
        // for the next record.
        myEnds[i] = FAssociation(myLayout.ends()[i].oneEnd);
    }
    unsigned char* base = reinterpret_cast<unsigned char*>(block);
    std::memcpy(base + kinds, myImage.data(), myImage.size());
    if (!myTail.empty()) std::memcpy(base + kinds + myImage.size(), myTail.data(), myTail.size());
    // The image is kept, so fixed values not set again carry over from the last record; only the
    // tail starts anew.
    myTail.clear();
    record.myBlock = block;
    return record;
}

}  // namespace Kov

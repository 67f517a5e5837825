// FilesRecord.cpp: record layouts, empty values and the id lists of
// association ends.
#include <drivers/files/FilesRecord.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <new>

namespace Kov {

namespace {

// Bytes that an item of each kind takes at least in a class file: a string
// is at least its int32 length and a NUL, a blob its int32 size.
size_t minimalSize(FKind aKind) {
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
    return "unknown";
}

FText::FText(const char* aText, size_t aLength) : myText(nullptr) {
    const void* nul = std::memchr(aText, '\0', aLength);
    if (nul != nullptr) aLength = static_cast<size_t>(static_cast<const char*>(nul) - aText);
    if (aLength == 0) return;
    myText = new char[aLength + 1];
    std::memcpy(myText, aText, aLength);
    myText[aLength] = '\0';
}

FText& FText::operator=(const FText& anOther) {
    if (this != &anOther) *this = FText(anOther);
    return *this;
}

FText& FText::operator=(FText&& anOther) noexcept {
    if (this != &anOther) {
        delete[] myText;
        myText = anOther.myText;
        anOther.myText = nullptr;
    }
    return *this;
}

size_t FText::size() const { return myText != nullptr ? std::strlen(myText) : 0; }

// Neither text holds a NUL of its own, so strcmp sees them whole.
int FText::compare(const FText& anOther) const { return std::strcmp(c_str(), anOther.c_str()); }

FBlob::FBlob(std::string aBytes) {
    if (!aBytes.empty()) myBytes = std::make_unique<std::string>(std::move(aBytes));
}

FBlob& FBlob::operator=(const FBlob& anOther) {
    if (this != &anOther) *this = FBlob(anOther);
    return *this;
}

std::string_view FBlob::bytes() const {
    return myBytes != nullptr ? std::string_view(*myBytes) : std::string_view();
}

FValue emptyValue(FKind aKind) {
    switch (aKind) {
    case FKind::ULong:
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
    return int32_t{0};
}

bool holdsKind(const FValue& aValue, FKind aKind) {
    return aValue.index() == emptyValue(aKind).index();
}

bool sameValue(const FValue& aLeft, const FValue& aRight) {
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
    return std::get<uint32_t>(aLeft) == std::get<uint32_t>(aRight);
}

void FAssociation::add(uint32_t anID) {
    if (myOneEnd) {
        myPartner = anID;
    } else {
        myPartners.push_back(anID);
    }
}

void FAssociation::remove(uint32_t anID) {
    if (myOneEnd) {
        myPartner = 0;
        return;
    }
    auto found = std::find(myPartners.begin(), myPartners.end(), anID);
    if (found != myPartners.end()) myPartners.erase(found);
}

void FLayout::addField(const std::string& aName, FKind aKind, int32_t aMaxLength) {
    if (myIDField < 0 && aKind == FKind::ULong && aName == "KovObjectID") {
        myIDField = static_cast<int>(myFields.size());
    }
    myItems.push_back(Item{false, static_cast<uint32_t>(myFields.size())});
    myFields.push_back(FField{aName, aKind, aMaxLength});
    myMinimalRecordSize += minimalSize(aKind);
}

void FLayout::addEnd(const std::string& anAssociation, const std::string& aRole,
                     bool anOneEnd) {
    myItems.push_back(Item{true, static_cast<uint32_t>(myEnds.size())});
    myEnds.push_back(FEnd{anAssociation, aRole, anAssociation + "_" + aRole, anOneEnd});
    myMinimalRecordSize += 4;
}

bool FLayout::operator==(const FLayout& anOther) const {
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

int FLayout::fieldIndex(const std::string& aName) const {
    for (size_t i = 0; i < myFields.size(); ++i) {
        if (myFields[i].name == aName) return static_cast<int>(i);
    }
    return -1;
}

int FLayout::endIndex(const std::string& aKey) const {
    for (size_t i = 0; i < myEnds.size(); ++i) {
        if (myEnds[i].key == aKey) return static_cast<int>(i);
    }
    return -1;
}

FValue* FObject::valuesOf(Block* aBlock) {
    return aBlock != nullptr ? reinterpret_cast<FValue*>(aBlock + 1) : nullptr;
}

const FValue* FObject::valuesOf(const Block* aBlock) {
    return aBlock != nullptr ? reinterpret_cast<const FValue*>(aBlock + 1) : nullptr;
}

FAssociation* FObject::endsOf(Block* aBlock) {
    return aBlock != nullptr ? reinterpret_cast<FAssociation*>(valuesOf(aBlock) + aBlock->values)
                             : nullptr;
}

const FAssociation* FObject::endsOf(const Block* aBlock) {
    return aBlock != nullptr
               ? reinterpret_cast<const FAssociation*>(valuesOf(aBlock) + aBlock->values)
               : nullptr;
}

namespace {

size_t blockBytes(size_t aValues, size_t anEnds, size_t aHeader) {
    return aHeader + aValues * sizeof(FValue) + anEnds * sizeof(FAssociation);
}

}  // namespace

// Moving a value, making an empty one or an end cannot fail, so a block is
// filled once its memory is there.
FObject::Block* FObject::make(const FLayout& aLayout, std::vector<FValue>* aValues) {
    const size_t valueCount = aValues != nullptr ? aValues->size() : aLayout.fields().size();
    const std::vector<FEnd>& ends = aLayout.ends();
    if (valueCount == 0 && ends.empty()) return nullptr;
    void* memory = ::operator new(blockBytes(valueCount, ends.size(), sizeof(Block)));
    Block* block = new (memory)
        Block{static_cast<uint32_t>(valueCount), static_cast<uint32_t>(ends.size())};
    FValue* values = valuesOf(block);
    for (size_t i = 0; i < valueCount; ++i) {
        new (values + i)
            FValue(aValues != nullptr ? std::move((*aValues)[i]) : emptyValue(aLayout.fields()[i].kind));
    }
    FAssociation* made = endsOf(block);
    for (size_t i = 0; i < ends.size(); ++i) new (made + i) FAssociation(ends[i].oneEnd);
    return block;
}

FObject::Block* FObject::copy(const Block* aBlock) {
    if (aBlock == nullptr) return nullptr;
    void* memory = ::operator new(blockBytes(aBlock->values, aBlock->ends, sizeof(Block)));
    Block* block = new (memory) Block{0, 0};
    // The counts grow with what is made, so that a copy that fails half
    // way releases exactly what it made.
    FObject made;
    made.myBlock = block;
    const FValue* values = valuesOf(aBlock);
    for (uint32_t i = 0; i < aBlock->values; ++i) {
        new (valuesOf(block) + i) FValue(values[i]);
        ++block->values;
    }
    const FAssociation* ends = endsOf(aBlock);
    for (uint32_t i = 0; i < aBlock->ends; ++i) {
        new (endsOf(block) + i) FAssociation(ends[i]);
        ++block->ends;
    }
    made.myBlock = nullptr;
    return block;
}

void FObject::release() {
    if (myBlock == nullptr) return;
    for (FValue& value : values()) value.~FValue();
    for (FAssociation& end : ends()) end.~FAssociation();
    ::operator delete(myBlock);
    myBlock = nullptr;
}

FObject::FObject(const FLayout& aLayout) : myBlock(make(aLayout, nullptr)), myID(0) {}

FObject::FObject(const FLayout& aLayout, std::vector<FValue>&& aValues)
    : myBlock(make(aLayout, &aValues)), myID(0) {}

FObject::FObject(const FObject& anOther) : myBlock(copy(anOther.myBlock)), myID(anOther.myID) {}

FObject& FObject::operator=(const FObject& anOther) {
    if (this != &anOther) *this = FObject(anOther);
    return *this;
}

FObject& FObject::operator=(FObject&& anOther) noexcept {
    if (this != &anOther) {
        release();
        myBlock = anOther.myBlock;
        myID = anOther.myID;
        anOther.myBlock = nullptr;
    }
    return *this;
}

void FObject::setValues(std::vector<FValue>&& aValues) {
    if (aValues.size() == valueCount()) {
        for (size_t i = 0; i < aValues.size(); ++i) values()[i] = std::move(aValues[i]);
        return;
    }
    // Another number of values: a new block, the links moved over.
    FLayout unlinked;
    for (const FAssociation& end : ends()) unlinked.addEnd({}, {}, end.isOneEnd());
    Block* block = make(unlinked, &aValues);
    for (size_t i = 0; i < endCount(); ++i) endsOf(block)[i] = std::move(ends()[i]);
    release();
    myBlock = block;
}

void FObject::takeValues(FObject& aRecord) {
    if (aRecord.valueCount() != valueCount()) {
        setValues(std::vector<FValue>(std::make_move_iterator(aRecord.values().begin()),
                                      std::make_move_iterator(aRecord.values().end())));
        return;
    }
    for (size_t i = 0; i < valueCount(); ++i) values()[i] = std::move(aRecord.values()[i]);
}

bool FObject::sameValues(const FObject& anOther) const {
    if (valueCount() != anOther.valueCount()) return false;
    for (size_t i = 0; i < valueCount(); ++i) {
        if (!sameValue(values()[i], anOther.values()[i])) return false;
    }
    return true;
}

bool FObject::sameAs(const FObject& anOther) const {
    return myID == anOther.myID && sameValues(anOther) &&
           std::equal(ends().begin(), ends().end(), anOther.ends().begin(), anOther.ends().end());
}

}  // namespace Kov

// Blob.cpp: the shared byte buffer.
//
// As with String, a BlobData is changed only while no other Blob sees it:
// setData and addData build the new BlobData completely (the bytes given
// may lie in the old one) before the old one is released.
#include <db/Blob.h>

#include <cstring>

namespace Kov {

namespace {

int atLeastZero(int n) { return n < 0 ? 0 : n; }

}  // namespace

// ---------------------------------------------------------------------------
// BlobData

BlobData::BlobData(const void* aBytes, int aSize) : BlobData(aBytes, aSize, nullptr, 0) {}

// Negative sizes count as zero both for mySize and for the copies: sizes -3 and 4 give a 4-byte
// buffer holding only b's bytes, and a total of zero leaves myBytes null. The count starts at zero
// for the adopting Blob to set.
BlobData::BlobData(const void* a, int aSize, const void* b, int bSize)
    : myBytes(nullptr), mySize(atLeastZero(aSize) + atLeastZero(bSize)), myCount(0) {
    aSize = atLeastZero(aSize);
    bSize = atLeastZero(bSize);
    if (mySize < 1) return;
    auto* bytes = new unsigned char[std::size_t(mySize)];
    if (aSize > 0) std::memcpy(bytes, a, std::size_t(aSize));
    if (bSize > 0) std::memcpy(bytes + aSize, b, std::size_t(bSize));
    myBytes = bytes;
}

BlobData::~BlobData() { delete[] static_cast<unsigned char*>(myBytes); }

// ---------------------------------------------------------------------------
// Blob

Blob::Blob() : myData(nullptr) {}

Blob::Blob(const void* aBytes, int n) : myData(new BlobData(aBytes, n)) { myData->myCount = 1; }

Blob::Blob(const Blob& aBlob) : myData(aBlob.myData) {
    if (myData) ++myData->myCount;
}

Blob::~Blob() { deleteData(); }

// The shared count is raised before the old data is released, and equal data pointers return at
// once, so an assignment never deletes the data it is about to keep.
Blob& Blob::operator=(const Blob& aBlob) {
    if (myData == aBlob.myData) return *this;
    BlobData* shared = aBlob.myData;
    if (shared) ++shared->myCount;
    deleteData();
    myData = shared;
    return *this;
}

void Blob::deleteData() {
    if (!myData) return;
    if (--myData->myCount == 0) delete myData;
    myData = nullptr;
}

// The new data is complete before the old is released, so addData can pass the old bytes in as a
// source.
void Blob::replaceData(BlobData* aData) {
    aData->myCount = 1;
    deleteData();
    myData = aData;
}

// Only a Blob without data is empty: Blob(bytes, 0) holds a zero-size BlobData and is not empty,
// though its size() is 0.
bool Blob::isEmpty() const { return myData == nullptr; }

void Blob::setEmpty() { deleteData(); }

int Blob::size() const { return myData ? myData->mySize : 0; }

const void* Blob::getData() const { return myData ? myData->myBytes : nullptr; }

void Blob::setData(const void* aBytes, int n) { replaceData(new BlobData(aBytes, n)); }

void Blob::addData(const void* aBytes, int n) {
    if (!myData) {
        setData(aBytes, n);
        return;
    }
    replaceData(new BlobData(myData->myBytes, myData->mySize, aBytes, n));
}

// An empty Blob equals only another empty one, not a zero-size one; two zero-size buffers compare
// equal without memcmp, their byte pointers being null.
bool Blob::operator==(const Blob& aBlob) const {
    if (!myData || !aBlob.myData) return myData == aBlob.myData;
    if (myData == aBlob.myData) return true;
    if (myData->mySize != aBlob.myData->mySize) return false;
    return myData->mySize == 0 ||
           std::memcmp(myData->myBytes, aBlob.myData->myBytes, std::size_t(myData->mySize)) == 0;
}

bool Blob::operator!=(const Blob& aBlob) const { return !(*this == aBlob); }

}  // namespace Kov

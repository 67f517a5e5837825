// Blob.h: a byte buffer with value semantics.
//
// Copies of a Blob share one BlobData (the bytes and a count of sharers);
// every change makes a new BlobData, so shared bytes are never changed.
// Drivers fill a blob in one piece (setData) or in chunks (setData for the
// first, addData for each further one) and write it out through getData and
// size.
//
// An empty blob (Blob(), setEmpty()) has no BlobData at all; a blob of zero
// bytes (Blob(p, 0), setData(p, 0)) has one of size 0.  Both answer size 0
// and null data, but they differ under ==, which stores rely on to tell a
// NULL column from an empty value.  Byte counts below 0 count as 0.
//
// Thread-safety: none.  A blob and its copies are used by one thread at a
// time.
#ifndef KOV_DB_BLOB_H
#define KOV_DB_BLOB_H

#include <db/Export.h>

namespace Kov {

class Blob;

// The bytes that one or more Blobs share.  Only Blob makes and releases it.
class KOV_API BlobData {
public:
    virtual ~BlobData();
    BlobData(const BlobData&) = delete;
    BlobData& operator=(const BlobData&) = delete;

private:
    friend class Blob;
    BlobData(const void* aBytes, int aSize);
    // The bytes of a followed by those of b.
    BlobData(const void* a, int aSize, const void* b, int bSize);

    void* myBytes;  // null when mySize is below 1
    int mySize;
    int myCount;
};

class KOV_API Blob {
public:
    // Empty.
    Blob();
    // A copy of the n bytes.
    Blob(const void* aBytes, int n);
    // Shares the other's bytes.
    Blob(const Blob& aBlob);
    virtual ~Blob();

    Blob& operator=(const Blob& aBlob);

    bool isEmpty() const;
    void setEmpty();
    int size() const;
    // The bytes; null when empty or of size 0.
    const void* getData() const;

    // Replaces the content with a copy of the n bytes, which may lie in this
    // blob's own data.
    void setData(const void* aBytes, int n);
    // Appends a copy of the n bytes (on an empty blob: just these).
    void addData(const void* aBytes, int n);

    // Equal when both are empty, or both hold the same bytes.
    bool operator==(const Blob& aBlob) const;
    bool operator!=(const Blob& aBlob) const;

protected:
    // Lets go of the shared bytes; the blob is empty afterwards.
    void deleteData();

private:
    // Makes aData, just built, this blob's content and releases the old one.
    void replaceData(BlobData* aData);

    BlobData* myData;  // null when empty
};

}  // namespace Kov

#endif

// Tests of the shared byte buffer: empty against zero bytes, sharing and
// copy-on-change, chunked filling the way drivers read long data, content
// equality, and release of the last copy.
#include <db/Blob.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using Kov::Blob;

namespace {

// Reads a blob's bytes as a string. A null data pointer gives an empty string, so empty and
// zero-byte blobs both read as "" and only isEmpty tells them apart.
std::string bytesOf(const Blob& b) {
    if (b.getData() == nullptr) return std::string();
    return std::string(static_cast<const char*>(b.getData()), std::size_t(b.size()));
}

// Every case holds no bytes and a null pointer. Only Blob() and setEmpty() count as empty and
// equal a default Blob; a zero or negative length, given to the constructor or to setData, makes a
// non-empty blob.
TEST(Blob, EmptyDiffersFromZeroBytes) {
    const char* p = "xyz";
    Blob zeroBytes(p, 0);
    Blob setToZero;
    setToZero.setData(p, 0);
    Blob emptied(p, 3);
    emptied.setEmpty();
    struct Case {
        const char* name;
        Blob blob;
        bool empty;
    } cases[] = {
        {"Blob()", Blob(), true},
        {"setEmpty()", emptied, true},
        {"Blob(p, 0)", zeroBytes, false},
        {"setData(p, 0)", setToZero, false},
        {"Blob(p, -1)", Blob(p, -1), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.blob.isEmpty(), c.empty) << c.name;
        EXPECT_EQ(c.blob.size(), 0) << c.name;
        EXPECT_EQ(c.blob.getData(), nullptr) << c.name;
        EXPECT_EQ(c.blob == Blob(), c.empty) << c.name;
        EXPECT_EQ(c.blob != Blob(), !c.empty) << c.name;
    }
    EXPECT_TRUE(zeroBytes == setToZero);
}

TEST(Blob, ACopySharesUntilItIsChanged) {
    Blob original("abc", 3);
    // Copy construction and assignment share the buffer, so the data pointers match until one side
    // changes.
    Blob copy(original);
    EXPECT_EQ(copy.getData(), original.getData());
    Blob assigned;
    assigned = original;
    EXPECT_EQ(assigned.getData(), original.getData());

    // The original still reads "abc" after its copies are replaced and appended to, so each change
    // detaches only the changed copy.
    copy.setData("de", 2);
    assigned.addData("!", 1);
    EXPECT_EQ(bytesOf(original), "abc");
    EXPECT_EQ(bytesOf(copy), "de");
    EXPECT_EQ(bytesOf(assigned), "abc!");

    Blob empty;
    Blob emptyCopy(empty);
    EXPECT_TRUE(emptyCopy.isEmpty());
    copy = empty;
    EXPECT_TRUE(copy.isEmpty());
}

TEST(Blob, AddDataAppendsInOrder) {
    Blob two("ab", 2);
    two.addData("cde", 3);
    EXPECT_EQ(two.size(), 5);
    EXPECT_EQ(bytesOf(two), "abcde");

    Blob empty;
    empty.addData("xy", 2);
    EXPECT_FALSE(empty.isEmpty());
    EXPECT_EQ(bytesOf(empty), "xy");

    // A driver reading long data: an empty start, then chunk after chunk.
    Blob chunked;
    // setData(nullptr, 0) makes a non-empty blob of zero bytes, so the appends start from nothing:
    // 6 + 6 bytes give the 12 of "first-second".
    chunked.setData(nullptr, 0);
    chunked.addData("first-", 6);
    chunked.addData("second", 6);
    EXPECT_EQ(bytesOf(chunked), "first-second");

    Blob none;
    // Appending zero bytes to an empty blob still makes it non-empty, with size 0.
    none.addData(nullptr, 0);
    EXPECT_FALSE(none.isEmpty());
    EXPECT_EQ(none.size(), 0);
}

TEST(Blob, BytesMayComeFromItsOwnData) {
    Blob b("hello", 5);
    // The source lies inside the blob's own buffer: bytes 1 to 3 of "hello" give "ell". Appending
    // its whole data then doubles it to "ellell".
    b.setData(static_cast<const char*>(b.getData()) + 1, 3);
    EXPECT_EQ(bytesOf(b), "ell");
    b.addData(b.getData(), b.size());
    EXPECT_EQ(bytesOf(b), "ellell");
}

TEST(Blob, ComparesItsBytes) {
    const unsigned char high[] = {0x00, 0xff, 0x10};
    const unsigned char low[] = {0x00, 0x7f, 0x10};
    struct Case {
        Blob left;
        Blob right;
        bool equal;
    } cases[] = {
        {Blob("abc", 3), Blob("abc", 3), true},
        {Blob("abc", 3), Blob("abd", 3), false},
        {Blob("abc", 3), Blob("ab", 2), false},
        {Blob(high, 3), Blob(low, 3), false},
        {Blob(high, 3), Blob(high, 3), true},
        {Blob("", 0), Blob("x", 0), true},
        {Blob(), Blob(), true},
        {Blob(), Blob("a", 1), false},
    };
    // Each case is checked both ways and with !=. Zero-byte blobs are equal whatever pointer they
    // were made from, while Blob() differs from any non-empty blob.
    for (const Case& c : cases) {
        EXPECT_EQ(c.left == c.right, c.equal) << bytesOf(c.left) << " vs " << bytesOf(c.right);
        EXPECT_EQ(c.right == c.left, c.equal);
        EXPECT_EQ(c.left != c.right, !c.equal);
    }
    Blob b("q", 1);
    EXPECT_TRUE(b == b);
}

TEST(Blob, TheLastCopyReleasesTheBytesOnce) {
    // The sanitizer reports a double free or a leak if counting goes wrong.
    auto* first = new Blob("payload", 7);
    // With first and five copies, one buffer has six holders; assigned makes seven.
    std::vector<Blob> copies(5, *first);
    Blob assigned;
    assigned = copies[2];
    Blob& alias = assigned;
    // Self-assignment through a reference keeps the bytes alive.
    assigned = alias;
    delete first;
    // After first and three copies go, two copies and assigned still hold the bytes. After clear,
    // assigned is the last holder.
    copies.erase(copies.begin(), copies.begin() + 3);
    EXPECT_EQ(bytesOf(copies.back()), "payload");
    copies.clear();
    EXPECT_EQ(bytesOf(assigned), "payload");
    assigned.setEmpty();
    // A second setEmpty on an emptied blob has no bytes left to release.
    assigned.setEmpty();
    EXPECT_TRUE(assigned.isEmpty());
}

}  // namespace

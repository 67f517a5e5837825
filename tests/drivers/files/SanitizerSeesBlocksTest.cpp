// The blocks the library makes in numbers (persistent objects, String
// buffers, PtrList nodes and the flat-file store's records) are heap
// blocks of their own, so AddressSanitizer reports a read past one, a use
// after it went, or a release with a size other than its own.  An
// allocator of the library's own would hand such blocks out of larger
// chunks, where a stray access lands unseen in a neighbour and a block
// released with a wrong size is handed out again over its neighbour.
// Here because this suite reaches the core and the store's records alike.
// Only in the sanitizer build.
#include <db/Instance.h>
#include <db/Lists.h>
#include <db/String.h>
#include <drivers/files/FilesRecord.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

#if defined(__SANITIZE_ADDRESS__)

// A persistent object with one value after Instance's fields.
class Probe : public Kov::Instance {
public:
    Probe() : Instance(nullptr) {}
    int myValue = 7;
};

char readByte(const volatile char* anAddress) { return *anAddress; }

// The address of a record's only text, borrowed from its block.
const char* textOf(const Kov::FObject& aRecord) {
    return Kov::FValueReader(aRecord).textValue(0).data();
}

Kov::FObject recordWithText(const char* aText) {
    Kov::FLayout layout;
    layout.addField("Name", Kov::FKind::String);
    return Kov::FObject(layout, {std::string(aText)});
}

struct Case {
    const char* what;
    std::function<void()> stray;
    const char* report;
};

const Case kCases[] = {
    {"an object read past its end",
     [] {
         auto object = std::make_unique<Probe>();
         readByte(reinterpret_cast<const char*>(object.get()) + sizeof(Probe));
     },
     "heap-buffer-overflow"},
    {"an object read after its delete",
     [] {
         Probe* object = new Probe;
         delete object;
         readByte(reinterpret_cast<const char*>(&object->myValue));
     },
     "heap-use-after-free"},
    {"an object released with a size other than its own",
     [] {
         Probe* object = new Probe;
         object->~Probe();
         ::operator delete(object, sizeof(Probe) + 16);
     },
     "new-delete-type-mismatch"},
    {"a text read past its NUL",
     [] {
         const Kov::String text("abc");
         readByte(static_cast<const char*>(text) + text.size() + 1);
     },
     "heap-buffer-overflow"},
    {"a text read after its last String went",
     [] {
         const char* gone = nullptr;
         {
             const Kov::String text("abc");
             gone = text;
         }
         readByte(gone);
     },
     "heap-use-after-free"},
    {"a list node read after the list was cleared",
     [] {
         int item = 1;
         Kov::PtrList<int> list;
         list.add(&item);
         Kov::PtrListIterator<int> it(list);
         it.next();
         list.clear();
         readByte(reinterpret_cast<const char*>(it.value()));
     },
     "heap-use-after-free"},
    {"a record read past its last text",
     [] {
         const Kov::FObject record = recordWithText("abc");
         readByte(textOf(record) + 4);
     },
     "heap-buffer-overflow"},
    {"a record read after it went",
     [] {
         const char* gone = nullptr;
         {
             const Kov::FObject record = recordWithText("abc");
             gone = textOf(record);
         }
         readByte(gone);
     },
     "heap-use-after-free"},
};

TEST(SanitizerSeesBlocksDeathTest, AStrayAccessIsReported) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_DEATH(c.stray(), c.report);
    }
}

#else

TEST(SanitizerSeesBlocksDeathTest, AStrayAccessIsReported) {
    GTEST_SKIP() << "needs the AddressSanitizer build";
}

#endif

}  // namespace

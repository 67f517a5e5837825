// Tests of the walk that keeps an object's handle() calls in step with its
// class's record layout.  The walk remembers at which address each name
// arrived as the process's permanent text, and compares that address before
// the text: names given otherwise must still be read by their text, and a
// name that is not the layout's must still stop the walk, also after the
// layout's own names were seen.  Its values are read in place, each read
// going on from the last one (FValueReader).
#include <drivers/files/FilesGetHandler.h>

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace {

using Kov::FKind;
using Kov::Handler;
using Kov::String;

Kov::FLayout documentLayout() {
    Kov::FLayout layout;
    layout.addField("KovObjectID", FKind::ULong);
    layout.addField("Title", FKind::String);
    layout.addEnd("Filing", "Top_Folder", true);
    return layout;
}

// The names one walk reports, and whether they come as literals through a
// Handler* (as generated handle() code passes them) or as Strings made for
// the call.
struct Walk {
    const char* id;
    const char* title;
    const char* association;
    const char* role;
    bool literals;
};

struct Read {
    unsigned long id = 0;
    String title;
};

Read walk(Kov::FilesGetHandler& aHandler, const Walk& aWalk) {
    Read read;
    Handler* handler = &aHandler;
    if (aWalk.literals) {
        handler->handleULong(aWalk.id, read.id);
        handler->handleString(aWalk.title, read.title, 0);
        handler->handleOneAssociated(aWalk.association, aWalk.role, nullptr,
                                     Kov::Association::Restricted);
    } else {
        handler->handleULong(String(aWalk.id), read.id);
        handler->handleString(String(aWalk.title), read.title, 0);
        handler->handleOneAssociated(String(aWalk.association), String(aWalk.role), nullptr,
                                     Kov::Association::Restricted);
    }
    return read;
}

TEST(FilesRecordHandler, NamesAreMatchedByTheirTextWhateverAddressTheyCameAt) {
    const Kov::FLayout layout = documentLayout();
    const Kov::FObject record(layout, {uint32_t{7}, std::string("Report")});
    struct Case {
        Walk walk;
        // The start of the error, empty when the walk completes.
        std::string error;
    };
    const std::vector<Case> cases = {
        {{"KovObjectID", "Title", "Filing", "Top_Folder", true}, ""},
        {{"KovObjectID", "Title", "Filing", "Top_Folder", false}, ""},
        {{"KovObjectID", "Name", "Filing", "Top_Folder", true},
         "FILES DRIVER: Document reports the String Name where"},
        {{"KovObjectID", "Name", "Filing", "Top_Folder", false},
         "FILES DRIVER: Document reports the String Name where"},
        {{"KovObjectID", "Title", "Filing", "Owner", true},
         "FILES DRIVER: Document reports the association end Filing_Owner where"},
        {{"KovObjectID", "Title", "Filed", "Top_Folder", false},
         "FILES DRIVER: Document reports the association end Filed_Top_Folder where"},
        // Another end whose names, joined, read the same.
        {{"KovObjectID", "Title", "Filing_Top", "Folder", true},
         "FILES DRIVER: Document reports the association end Filing_Top_Folder where"},
        {{"KovObjectID", "Title", "Filing_Top", "Folder", false},
         "FILES DRIVER: Document reports the association end Filing_Top_Folder where"},
    };
    // Twice over, so that the second round meets the names the first one
    // made the layout remember.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE("round " + std::to_string(round) + ", " + c.walk.title + " " +
                         c.walk.association + "_" + c.walk.role +
                         (c.walk.literals ? " as literals" : " as Strings"));
            Kov::FilesGetHandler handler(record, layout, "Document");
            const Read read = walk(handler, c.walk);
            EXPECT_EQ(read.id, 7u);
            if (c.error.empty()) {
                EXPECT_TRUE(handler.complete()) << handler.error();
                EXPECT_STREQ(read.title, "Report");
            } else {
                EXPECT_FALSE(handler.complete());
                EXPECT_EQ(handler.error().rfind(c.error, 0), 0u) << handler.error();
            }
        }
    }
}

// A copy of a layout that has learnt its names' addresses is the same
// layout, and reads as well as the original.
TEST(FilesRecordHandler, ALayoutThatLearntItsNamesEqualsAFreshOne) {
    const Kov::FLayout learnt = documentLayout();
    const Kov::FObject record(learnt, {uint32_t{3}, std::string("Memo")});
    Kov::FilesGetHandler first(record, learnt, "Document");
    walk(first, {"KovObjectID", "Title", "Filing", "Top_Folder", true});
    ASSERT_TRUE(first.complete()) << first.error();

    EXPECT_TRUE(learnt == documentLayout());
    const Kov::FLayout copy = learnt;
    Kov::FilesGetHandler second(record, copy, "Document");
    const Read read = walk(second, {"KovObjectID", "Title", "Filing", "Top_Folder", true});
    EXPECT_TRUE(second.complete()) << second.error();
    EXPECT_STREQ(read.title, "Memo");
}

// Texts and blobs between the fixed values move the later values' bytes:
// every read, in order, skipping some, or back to an earlier one, gives
// the value at its own position.
TEST(FValueReader, ReadsEachValueAtItsPositionInAnyOrder) {
    Kov::FLayout layout;
    layout.addField("KovObjectID", FKind::ULong);
    layout.addField("Title", FKind::String);
    layout.addField("Page", FKind::Int);
    layout.addField("Scan", FKind::Blob);
    layout.addField("Note", FKind::String);
    layout.addField("Done", FKind::Bool);
    const Kov::FObject record(layout, {uint32_t{9}, std::string("Report"), int32_t{-4},
                                       Kov::FBlob(std::string("\0\1\2", 3)), std::string(""), true});
    const auto check = [&](Kov::FValueReader& aReader, size_t anIndex) {
        SCOPED_TRACE("value " + std::to_string(anIndex));
        switch (anIndex) {
        case 0: EXPECT_EQ(aReader.fixedValue<uint32_t>(0), 9u); break;
        case 1: EXPECT_EQ(aReader.textValue(1), "Report"); break;
        case 2: EXPECT_EQ(aReader.fixedValue<int32_t>(2), -4); break;
        case 3: EXPECT_EQ(aReader.blobValue(3), std::string_view("\0\1\2", 3)); break;
        case 4: EXPECT_EQ(aReader.textValue(4), ""); break;
        case 5: EXPECT_TRUE(aReader.fixedValue<bool>(5)); break;
        }
    };
    const std::vector<std::vector<size_t>> orders = {
        {0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, {1, 4}, {3, 5, 0, 4}, {4, 4, 1, 1}};
    for (const std::vector<size_t>& order : orders) {
        Kov::FValueReader reader(record);
        for (size_t index : order) check(reader, index);
    }
    Kov::FValueReader reader(record);
    EXPECT_THROW(reader.textValue(2), std::bad_variant_access);
    EXPECT_THROW(reader.fixedValue<uint32_t>(1), std::bad_variant_access);
    EXPECT_EQ(reader.textValue(4), "") << "a refused read leaves the reader usable";
}

}  // namespace

// Tests of the flat-file store's byte formats: the encodings, class files
// and the header, against bytes written out by hand, and the readers
// against files that are short, long or damaged.
#include <drivers/files/FilesChecksum.h>
#include <drivers/files/FilesClassFormat.h>
#include <drivers/files/FilesCommitMarker.h>
#include <drivers/files/FilesHeaderFormat.h>
#include <drivers/files/FilesLayoutFormat.h>
#include <drivers/files/FilesStream.h>

#include "Bytes.h"
#include "StoreBytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>

namespace {

using Kov::FKind;

using kovtest::Bytes;

// The expected bytes are spelled out least significant byte first, so this fails on any host whose
// writer emits native order instead; the reader must then give every value back and use up the
// buffer exactly.
TEST(FilesStream, ValuesAreLittleEndianWhateverTheHost) {
    Kov::FilesWriter writer;
    writer.writeInt(-2);
    writer.writeUInt(0x01020304u);
    writer.writeFloat(1.5f);
    writer.writeDouble(-2.0);
    writer.writeBool(true);
    writer.writeBool(false);
    writer.writeText("ab");
    // Worked bytes: -2 in two's complement is 0xFFFFFFFE, so it goes out as FE FF FF FF;
    // 0x01020304 goes out as 04 03 02 01; 1.5f is the IEEE 754 pattern 0x3FC00000 and -2.0 is
    // 0xC000000000000000, both reversed; each bool is a single byte; the text ends in the NUL that
    // readText looks for.
    const std::string expected = Bytes()
                                     .raw("\xFE\xFF\xFF\xFF")
                                     .raw("\x04\x03\x02\x01")
                                     .raw(std::string("\x00\x00\xC0\x3F", 4))
                                     .raw(std::string("\x00\x00\x00\x00\x00\x00\x00\xC0", 8))
                                     .byte(1)
                                     .byte(0)
                                     .text("ab")
                                     .str();
    EXPECT_EQ(writer.bytes(), expected);

    // The reads are chained with &&, so the first one that fails skips the rest and the assertion
    // stops the test before the values are compared.
    Kov::FilesReader reader(writer.bytes());
    int32_t i;
    uint32_t u;
    float f;
    double d;
    bool b1, b2;
    std::string t;
    ASSERT_TRUE(reader.readInt(i) && reader.readUInt(u) && reader.readFloat(f) &&
                reader.readDouble(d) && reader.readBool(b1) && reader.readBool(b2) &&
                reader.readText(t));
    EXPECT_EQ(i, -2);
    EXPECT_EQ(u, 0x01020304u);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, -2.0);
    EXPECT_TRUE(b1);
    EXPECT_FALSE(b2);
    EXPECT_EQ(t, "ab");
    // Being at the end shows the writer added nothing beyond the values, neither padding nor a
    // trailer.
    EXPECT_TRUE(reader.atEnd());
}

// Three bytes are too few for a 4-byte int, an 8-byte double or 4 raw bytes, and they hold no NUL
// to end a text; each failed read must leave the position where it was.
TEST(FilesStream, ReadsNeverPassTheEndAndConsumeNothingWhenTheyFail) {
    Kov::FilesReader reader(std::string_view("\x01\x02\x03", 3));
    int32_t i;
    double d;
    std::string text;
    EXPECT_FALSE(reader.readInt(i));
    EXPECT_FALSE(reader.readDouble(d));
    EXPECT_FALSE(reader.readBytes(4, text));
    EXPECT_FALSE(reader.readText(text));  // no NUL before the end
    // All four failures together leave the 3 bytes unread, so a caller can try another read at the
    // same place.
    EXPECT_EQ(reader.remaining(), 3u);

    // A bool byte must be 0 or 1; a 2 is refused and stays unread.
    Kov::FilesReader flags(std::string_view("\x02", 1));
    bool b;
    EXPECT_FALSE(flags.readBool(b));
    EXPECT_EQ(flags.remaining(), 1u);
}

// readFinalText holds only when the named text and its NUL are the whole rest of the buffer: a
// trailing byte, a longer text or a missing NUL all fail.
TEST(FilesStream, AFinalTextMustMatchAndEndTheBuffer) {
    EXPECT_TRUE(Kov::FilesReader(std::string_view("END\0", 4)).readFinalText("END"));
    EXPECT_FALSE(Kov::FilesReader(std::string_view("END\0x", 5)).readFinalText("END"));
    EXPECT_FALSE(Kov::FilesReader(std::string_view("ENDS\0", 5)).readFinalText("END"));
    EXPECT_FALSE(Kov::FilesReader(std::string_view("END", 3)).readFinalText("END"));
}

// The class of the examples: KovObjectID, KovVersion, a String Name of at
// most 30 characters and a bool.
Kov::FLayout nameLayout() {
    // The order of addField is the order in which every record's values are written and read, and
    // Name's 30 is its maximum length in bytes.
    Kov::FLayout layout;
    layout.addField("KovObjectID", FKind::ULong);
    layout.addField("KovVersion", FKind::ULong);
    layout.addField("Name", FKind::String, 30);
    layout.addField("Active", FKind::Bool);
    return layout;
}

// A failed encoding is reported with its error text, but the test carries on and the caller's
// comparison of the returned bytes then fails as well.
std::string encode(const Kov::FLayout& aLayout, const std::vector<const Kov::FObject*>& aRecords) {
    std::string bytes;
    std::string error;
    EXPECT_TRUE(Kov::encodeClassFile(aLayout, aRecords, bytes, error)) << error;
    return bytes;
}

// One record: the count 1, then the values in layout order, namely the id 5, the version 0, Name
// as its length 3 followed by its text, and the bool as one byte.
TEST(FilesClassFormat, ARecordIsItsValuesInHandleOrder) {
    const Kov::FLayout layout = nameLayout();
    Kov::FObject record(layout);
    record.setID(5);
    // The record's id is set on its own and again as the KovObjectID value; the two agree here.
    record.setValues({uint32_t{5}, uint32_t{0}, std::string("abc"), true});
    EXPECT_EQ(encode(layout, {&record}),
              Bytes().i32(1).i32(5).i32(0).i32(3).text("abc").byte(1).str());
}

// Each case names a maximum, an input and the bytes that must be written; a maximum of 0 or -1
// means no cut at all.
TEST(FilesClassFormat, StringsAreCutToTheirMaximumLength) {
    struct Case {
        int32_t maxLength;
        std::string value;
        std::string written;
    };
    const std::string forty(40, 'x');
    const Case cases[] = {
        {30, forty, forty.substr(0, 30)},
        {0, forty, forty},
        {-1, forty, forty},
        {30, "short", "short"},
        {3, "", ""},
        // Never half a UTF-8 character: the cut moves back to its start.
        {4, "abc\xC3\xA9", "abc"},                  // é, 2 bytes, 1 beyond
        {5, "abc\xC3\xA9", "abc\xC3\xA9"},          // fits exactly
        {5, "ab\xE2\x82\xAC!", "ab\xE2\x82\xAC"},     // €, 3 bytes, fits
        {4, "ab\xE2\x82\xAC!", "ab"},                // € cut after 2 of 3
        {3, "ab\xE2\x82\xAC!", "ab"},                // € cut after 1 of 3
        {4, "a\xF0\x9F\x93\x9A", "a"},              // 📚, 4 bytes
        {2, "\xF0\x9F\x93\x9A", ""},                // nothing fits whole
        // Bytes that are not UTF-8 are cut where the maximum falls.
        {2, "a\x80\x80\x80\x80", "a\x80"},
        {2, "a\xC3" "b", "a\xC3"},
    };
    // Each case gets its own one-field layout, and the length written before the text is that of
    // the cut text, not of the input: 30 for forty x's under a maximum of 30.
    for (const Case& c : cases) {
        Kov::FLayout layout;
        layout.addField("Text", FKind::String, c.maxLength);
        Kov::FObject record(layout);
        record.setValue(0, c.value);
        EXPECT_EQ(encode(layout, {&record}),
                  Bytes().i32(1).i32(static_cast<uint32_t>(c.written.size())).text(c.written).str())
            << c.maxLength;
    }
}

// Ends and fields share one list in the order they were added, so the blob lies between the second
// and third ends; a one-end is written as one id, 0 when empty, and a many-end as its ids followed
// by a 0.
TEST(FilesClassFormat, AssociationEndsAndBlobs) {
    Kov::FLayout layout;
    layout.addField("KovObjectID", FKind::ULong);
    layout.addEnd("Lends", "borrower", true);
    layout.addEnd("Wrote", "books", false);
    layout.addField("Cover", FKind::Blob);
    layout.addEnd("Shelf", "items", false);

    Kov::FObject linked(layout);
    // setValues fills the fields only, here the id and the blob; the ends are reached through
    // ends(), indexed in addEnd order.
    linked.setValues({uint32_t{4}, Kov::FBlob{std::string("\x01\x00\x02", 3)}});
    linked.ends()[0].add(12);
    linked.ends()[1].add(7);
    linked.ends()[1].add(9);
    Kov::FObject bare(layout);
    bare.setValue(0, uint32_t{6});

    // Trace: count 2; then linked is id 4, borrower 12, books 7 and 9 ended by 0, Cover size 3
    // with its three raw bytes and no NUL, and an empty Shelf end 0; bare is id 6, borrower 0,
    // books just its ending 0, Cover size 0, Shelf 0.
    EXPECT_EQ(encode(layout, {&linked, &bare}),
              Bytes()
                  .i32(2)
                  .i32(4).i32(12).i32(7).i32(9).i32(0).i32(3).raw(std::string("\x01\x00\x02", 3)).i32(0)
                  .i32(6).i32(0).i32(0).i32(0).i32(0)
                  .str());
}

// A one-end keeps only the last id added, so adding 3 then 4 leaves 4, and removing any id at all
// empties it.
TEST(FilesClassFormat, EndsKeepTheirOwnRules) {
    Kov::FAssociation one(true);
    one.add(3);
    one.add(4);
    EXPECT_EQ(one.partner(), 4u);
    one.remove(99);  // any id clears a one-end
    EXPECT_EQ(one.partner(), 0u);

    // A many-end keeps duplicates and their order: after 7, 9, 7, removing 7 takes only the first
    // 7, which leaves 9 then 7.
    Kov::FAssociation many(false);
    for (uint32_t id : {7u, 9u, 7u}) many.add(id);
    many.remove(7);
    EXPECT_EQ(many.partners(), (std::vector<uint32_t>{9, 7}));
    // Removing an id that is not in the list changes nothing and raises nothing.
    many.remove(42);
    EXPECT_EQ(many.partners(), (std::vector<uint32_t>{9, 7}));
}

// A class with one item of every kind, and a file of two of its records.
Kov::FLayout everyKind() {
    // One field of each kind plus a one-end and a many-end, so a file of these records touches
    // every encoding the class format has.
    Kov::FLayout layout;
    layout.addField("KovObjectID", FKind::ULong);
    layout.addField("KovVersion", FKind::ULong);
    layout.addField("L", FKind::Long);
    layout.addField("S", FKind::String, 10);
    layout.addField("I", FKind::Int);
    layout.addField("U", FKind::UInt);
    layout.addField("B", FKind::Bool);
    layout.addField("F", FKind::Float);
    layout.addField("D", FKind::Double);
    layout.addField("T", FKind::Timestamp);
    layout.addField("X", FKind::Blob);
    layout.addEnd("A", "one", true);
    layout.addEnd("M", "many", false);
    return layout;
}

// The first record fills every field, with the largest UInt and a double beyond float range, and
// links both ends; the second sets only its id, so its other values and its ends stay at their
// defaults.
std::string everyKindFile() {
    const Kov::FLayout layout = everyKind();
    Kov::FObject first(layout);
    first.setValues({uint32_t{1}, uint32_t{2}, int32_t{-3}, std::string("text"), int32_t{4},
                      uint32_t{0xFFFFFFFF}, true, 0.25f, 1e300, Kov::FTimestamp{730000, 3600},
                      Kov::FBlob{"blob"}});
    // The many-end gets 2 before 1, so the round trip shows that partners keep the order in which
    // they were added rather than being sorted.
    first.ends()[0].add(2);
    first.ends()[1].add(2);
    first.ends()[1].add(1);
    Kov::FObject second(layout);
    second.setValue(0, uint32_t{2});
    return encode(layout, {&first, &second});
}

// Decoding and encoding again must give the very same bytes, which checks every kind both ways at
// once.
TEST(FilesClassFormat, WhatIsWrittenReadsBackTheSame) {
    const Kov::FLayout layout = everyKind();
    const std::string bytes = everyKindFile();
    std::vector<Kov::FObject> records;
    std::string error;
    ASSERT_TRUE(Kov::decodeClassFile(bytes, layout, records, error)) << error;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].getID(), 1u);
    EXPECT_EQ(records[1].getID(), 2u);
    std::vector<const Kov::FObject*> again;
    for (const auto& record : records) again.push_back(&record);
    EXPECT_EQ(encode(layout, again), bytes);
    // Value 3 is S, held as an FText, and value 8 is D, read back as the same double 1e300 without
    // loss.
    EXPECT_EQ(std::get<Kov::FText>(records[0].values()[3]).view(), "text");
    EXPECT_EQ(std::get<double>(records[0].values()[8]), 1e300);
    EXPECT_EQ(records[0].ends()[1].partners(), (std::vector<uint32_t>{2, 1}));
}

// A record finds each text and blob after the ones before it: empty ones,
// texts beside blobs, and a middle one changed, read, copied and decoded.
TEST(FilesClassFormat, EachTextAndBlobIsReadFromItsOwnPlace) {
    // Empty texts and blobs sit between non-empty ones, so any read that took a neighbour's place
    // or length would show up here.
    const std::pair<const char*, FKind> fields[] = {
        {"KovObjectID", FKind::ULong}, {"First", FKind::String}, {"Empty", FKind::String},
        {"Bytes", FKind::Blob},        {"None", FKind::Blob},    {"Flag", FKind::Bool},
        {"Last", FKind::String}};
    Kov::FLayout layout;
    for (const auto& [name, kind] : fields) layout.addField(name, kind);
    layout.addEnd("A", "many", false);
    Kov::FObject record(layout);
    record.setValues({uint32_t{5}, std::string("one"), std::string(), Kov::FBlob{"\x01\x02"},
                      Kov::FBlob{}, true, std::string("three")});
    record.setID(5);
    record.ends()[0].add(9);
    // The texts are read through view and c_str and the blobs through bytes, so every way of
    // reaching a text or blob is checked against the same values.
    const auto textsOf = [](const Kov::FObject& aRecord) {
        return std::vector<std::string>{
            std::string(std::get<Kov::FText>(aRecord.value(1)).view()),
            std::string(std::get<Kov::FText>(aRecord.value(2)).view()),
            std::string(std::get<Kov::FBlob>(aRecord.value(3)).bytes()),
            std::string(std::get<Kov::FBlob>(aRecord.value(4)).bytes()),
            std::string(std::get<Kov::FText>(aRecord.value(6)).c_str())};
    };
    using Texts = std::vector<std::string>;
    EXPECT_EQ(textsOf(record), (Texts{"one", "", "\x01\x02", "", "three"}));

    // Growing the empty middle text to five bytes must not disturb the values that come after it,
    // the blob, the flag or the last text.
    record.setValue(2, Kov::FText(std::string("grown")));
    record.setValue(5, false);
    EXPECT_EQ(textsOf(record), (Texts{"one", "grown", "\x01\x02", "", "three"}));
    EXPECT_FALSE(std::get<bool>(record.value(5)));

    // A copy must match the record and must give every text and blob at its own place, not at the
    // original's.
    const Kov::FObject copy(record);
    EXPECT_TRUE(copy.sameAs(record));
    EXPECT_EQ(textsOf(copy), textsOf(record));

    // After the change the record must survive encoding and decoding with its texts, its flag and
    // its single partner 9.
    const std::string bytes = encode(layout, {&record});
    std::vector<Kov::FObject> records;
    std::string error;
    ASSERT_TRUE(Kov::decodeClassFile(bytes, layout, records, error)) << error;
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].sameAs(record));
    EXPECT_EQ(textsOf(records[0]), textsOf(record));
    EXPECT_EQ(records[0].ends()[0].partners(), (std::vector<uint32_t>{9}));
}

// A class file with no records is just the count 0, and decoding it gives an empty vector rather
// than an error.
TEST(FilesClassFormat, AnEmptyClassFileIsACountOfZero) {
    const Kov::FLayout layout = everyKind();
    EXPECT_EQ(encode(layout, {}), Bytes().i32(0).str());
    std::vector<Kov::FObject> records;
    std::string error;
    EXPECT_TRUE(Kov::decodeClassFile(Bytes().i32(0).str(), layout, records, error));
    EXPECT_TRUE(records.empty());
}

// A class file written in pieces is the same bytes, however many pieces it
// takes; a piece that cannot be written stops the encoding.
TEST(FilesClassFormat, AFileHandedOverInPiecesIsTheWholeFile) {
    // Counts of 0, 1 and 30000 records cover an empty file, a file that fits in one piece and a
    // file far larger than one piece.
    const Kov::FLayout layout = nameLayout();
    for (size_t count : {0, 1, 30000}) {
        std::vector<Kov::FObject> records;
        for (size_t i = 0; i < count; ++i) {
            records.emplace_back(layout);
            const uint32_t id = static_cast<uint32_t>(i + 1);
            records.back().setID(id);
            records.back().setValues({id, uint32_t{0}, std::string("name ") + std::to_string(i),
                                      i % 2 == 0});
        }
        std::vector<const Kov::FObject*> pointers;
        for (const Kov::FObject& record : records) pointers.push_back(&record);
        std::string joined;
        size_t pieces = 0;
        std::string error;
        // The callback gets each piece in order and returns true to ask for more; the pieces
        // joined must equal the bytes encoded whole.
        EXPECT_TRUE(Kov::encodeClassFile(
            layout, pointers,
            [&](std::string_view aPiece) {
                joined += aPiece;
                ++pieces;
                return true;
            },
            error))
            << error;
        EXPECT_EQ(joined, encode(layout, pointers)) << count;
        // A file takes more than one piece exactly when it is larger than 256 KB, so a piece holds
        // up to 256 KB.
        EXPECT_EQ(pieces > 1, joined.size() > 256 * 1024) << count;

        size_t calls = 0;
        // The callback returns false on its first call, since ++calls > 1 is false then; the
        // encoding must stop at once and fail, even for 0 records, whose only piece is the count.
        EXPECT_FALSE(Kov::encodeClassFile(
            layout, pointers, [&](std::string_view) { return ++calls > 1; }, error));
        EXPECT_EQ(calls, 1u);
    }
}

// Texts, blobs and lists of partners of every size keep their bytes and
// their order: sizes around those the encoder gathers before it writes
// (up to 4 KB, a value over 2 KB goes on its own), in records one after
// the other, written whole and in pieces, and read back.
TEST(FilesClassFormat, ValuesOfEverySizeKeepTheirBytes) {
    // Each record has a text, a blob and a many-end, and each is sized from the same list so that
    // all three cross the sizes where the encoder gathers or writes on its own.
    Kov::FLayout layout;
    layout.addField("KovObjectID", FKind::ULong);
    layout.addField("Name", FKind::String);
    layout.addField("Data", FKind::Blob);
    layout.addEnd("Holds", "items", false);
    // Sizes sit just below, at and just above 2048 and 4096, the limits named above, with 0, 1 and
    // 10000 at the two extremes.
    const size_t sizes[] = {0, 1, 2047, 2048, 2049, 4095, 4096, 4097, 10000};

    std::vector<Kov::FObject> records;
    Bytes expected;
    // There are three rounds of nine sizes, so the count written first is 27.
    expected.i32(3 * std::size(sizes));
    uint32_t id = 0;
    for (int round = 0; round < 3; ++round) {
        for (size_t size : sizes) {
            ++id;
            // The letter comes from the id, so neighbouring records hold different text and a text
            // read from the wrong place would not match.
            const std::string name(size, static_cast<char>('a' + id % 26));
            // The blob is round bytes longer than the text, and its pattern i*7+id includes zero
            // bytes, so a blob cannot be taken for a NUL-ended text.
            std::string data(size + round, '\0');
            for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + id);
            records.emplace_back(layout);
            records.back().setValues({id, name, Kov::FBlob{data}});
            expected.i32(id).i32(static_cast<uint32_t>(name.size())).text(name);
            expected.i32(static_cast<uint32_t>(data.size())).raw(data);
            // Each record gets size/4 partners: none for sizes below 4, and 2500 ids for 10000,
            // which makes a list 10000 bytes long before its ending 0.
            for (uint32_t partner = 1; partner <= size / 4; ++partner) {
                records.back().ends()[0].add(partner);
                expected.i32(partner);
            }
            expected.i32(0);
        }
    }
    std::vector<const Kov::FObject*> pointers;
    for (const Kov::FObject& record : records) pointers.push_back(&record);

    // The same expected bytes are checked three ways: encoded whole, encoded in pieces, and
    // decoded then encoded again.
    EXPECT_EQ(encode(layout, pointers), expected.str());
    std::string joined;
    std::string error;
    EXPECT_TRUE(Kov::encodeClassFile(
        layout, pointers,
        [&](std::string_view aPiece) {
            joined += aPiece;
            return true;
        },
        error))
        << error;
    EXPECT_EQ(joined, expected.str());

    std::vector<Kov::FObject> read;
    ASSERT_TRUE(Kov::decodeClassFile(expected.str(), layout, read, error)) << error;
    std::vector<const Kov::FObject*> again;
    for (const Kov::FObject& record : read) again.push_back(&record);
    EXPECT_EQ(encode(layout, again), expected.str());
}

// Every strict prefix of a valid file must fail with an error message and leave records empty, so
// a failed decode delivers no part of the records.
TEST(FilesClassFormat, EveryShortenedOrLengthenedFileIsRefused) {
    const Kov::FLayout layout = everyKind();
    const std::string bytes = everyKindFile();
    for (size_t length = 0; length < bytes.size(); ++length) {
        std::vector<Kov::FObject> records;
        std::string error;
        EXPECT_FALSE(Kov::decodeClassFile(bytes.substr(0, length), layout, records, error))
            << "cut to " << length;
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(records.empty());
    }
    std::vector<Kov::FObject> records;
    std::string error;
    // One extra byte after the last record is refused with a message of its own, not read as the
    // start of another record.
    EXPECT_FALSE(Kov::decodeClassFile(bytes + std::string(1, '\0'), layout, records, error));
    EXPECT_NE(error.find("follow the last record"), std::string::npos) << error;
}

// Each small layout isolates one kind of value, so each case has exactly one thing wrong in it.
TEST(FilesClassFormat, DamagedValuesAreRefused) {
    Kov::FLayout text;
    text.addField("KovObjectID", FKind::ULong);
    text.addField("S", FKind::String);
    Kov::FLayout blob;
    blob.addField("KovObjectID", FKind::ULong);
    blob.addField("X", FKind::Blob);
    Kov::FLayout flag;
    flag.addField("B", FKind::Bool);
    Kov::FLayout many;
    many.addEnd("M", "many", false);

    struct Case {
        const char* what;
        const Kov::FLayout& layout;
        std::string bytes;
    };
    // The counts and sizes are read as signed: 0xFFFFFFFF and 0x80000000 are negative, and
    // 0x7FFFFFFF records cannot fit in the bytes that follow; the remaining cases end a text, a
    // blob or a many-end too early or give a bool of 2.
    const Case cases[] = {
        {"a negative count", text, Bytes().i32(0xFFFFFFFF).str()},
        {"a count beyond the file", text, Bytes().i32(0x7FFFFFFF).i32(1).i32(0).text("").str()},
        {"a negative text length", text, Bytes().i32(1).i32(1).i32(0xFFFFFFFF).text("").str()},
        {"a text without its NUL", text, Bytes().i32(1).i32(1).i32(3).raw("abc").str()},
        {"a negative blob size", blob, Bytes().i32(1).i32(1).i32(0x80000000).str()},
        {"a blob larger than the file", blob, Bytes().i32(1).i32(1).i32(100).raw("xy").str()},
        {"a bool that is not 0 or 1", flag, Bytes().i32(1).byte(2).str()},
        {"a many-end without its 0", many, Bytes().i32(1).i32(5).i32(6).str()},
    };
    for (const Case& c : cases) {
        std::vector<Kov::FObject> records;
        std::string error;
        EXPECT_FALSE(Kov::decodeClassFile(c.bytes, c.layout, records, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// The length prefix says 2, but the text is read up to its NUL, so "longer" comes back whole; the
// length does not bound the read.
TEST(FilesClassFormat, ATextRunsToItsNulWhateverItsLengthSays) {
    Kov::FLayout layout;
    layout.addField("S", FKind::String);
    std::vector<Kov::FObject> records;
    std::string error;
    ASSERT_TRUE(Kov::decodeClassFile(Bytes().i32(1).i32(2).text("longer").str(), layout,
                                     records, error))
        << error;
    EXPECT_EQ(std::get<Kov::FText>(records[0].values()[0]).view(), "longer");
}

// A new store's header is the user, the password field and the next object id, followed by the
// count 0 of keyed entries, all with a checksum added.
TEST(FilesHeaderFormat, TheHeaderOfANewStore) {
    Kov::FilesHeader header;
    header.user = "u1";
    header.passwordField = "$verifier$";
    header.nextObjectID = 1;
    EXPECT_EQ(Kov::encodeHeader(header),
              kovtest::checksummedHeader(Bytes().text("u1").text("$verifier$").i32(1).i32(0).str()));
}

// The versions are added Model first but written Class first, since entries go out in the order of
// their keys.
TEST(FilesHeaderFormat, VersionsAreKeyedEntriesInKeyOrder) {
    Kov::FilesHeader header;
    header.user = "u";
    header.passwordField = "p";
    header.nextObjectID = 42;
    header.versions["ZKModel_MODEL"] = 3;
    header.versions["ZKClass_CLASS"] = 1;
    const std::string layout = Bytes()
                                   .text("u")
                                   .text("p")
                                   .i32(42)
                                   .i32(2)
                                   .text("ZKClass_CLASS")
                                   .i32(1)
                                   .text("ZKModel_MODEL")
                                   .i32(3)
                                   .str();
    const std::string bytes = Kov::encodeHeader(header);
    EXPECT_EQ(bytes, kovtest::checksummedHeader(layout));

    // Read with its checksum, and as the layout alone, as another program
    // of the format writes it.
    for (const std::string& each : {bytes, layout}) {
        Kov::FilesHeader read;
        std::string error;
        ASSERT_TRUE(Kov::decodeHeader(each, read, error)) << error;
        EXPECT_EQ(read.user, "u");
        EXPECT_EQ(read.passwordField, "p");
        EXPECT_EQ(read.nextObjectID, 42u);
        EXPECT_EQ(read.versions, header.versions);
        EXPECT_EQ(read.checksummed, each == bytes);
    }

    // Cut anywhere but exactly before the checksum (which leaves a header
    // of the layout alone), or lengthened, it is refused.
    Kov::FilesHeader read;
    std::string error;
    // A prefix is accepted only at the exact length of the layout, where it reads as a header
    // without a checksum; every other cut fails.
    for (size_t length = 0; length < bytes.size(); ++length) {
        EXPECT_EQ(Kov::decodeHeader(bytes.substr(0, length), read, error), length == layout.size())
            << length;
    }
    EXPECT_FALSE(Kov::decodeHeader(bytes + "x", read, error));
    EXPECT_FALSE(Kov::decodeHeader(layout + "x", read, error));
    // A count of 0x7FFFFFFF entries with none following is refused rather than read beyond the
    // end.
    EXPECT_FALSE(Kov::decodeHeader(Bytes().text("u").text("p").i32(1).i32(0x7FFFFFFF).str(),
                                   read, error));
}

// A changed byte anywhere in a header this library wrote, its checksum's
// included, is refused: its next object id above all, which the next new
// object would take.
TEST(FilesHeaderFormat, AChangedByteAnywhereInAChecksummedHeaderIsRefused) {
    // The header carries versions, a file generation and a file sum, so the damage reaches every
    // part of it.
    Kov::FilesHeader header;
    header.user = "u1";
    header.passwordField = "$kov-pbkdf2-sha256$1000$00$11";
    header.nextObjectID = 17;
    header.versions["M_MODEL"] = 1;
    header.files["Book"] = 4;
    header.sums["Book"] = {120, 0x1234ABCD};
    const std::string bytes = Kov::encodeHeader(header);
    for (size_t at = 0; at < bytes.size(); ++at) {
        // Each byte is flipped in its lowest bit, its highest bit and all eight, and each of the
        // damaged headers must fail with a message.
        for (unsigned char mask : {0x01, 0x80, 0xFF}) {
            std::string damaged = bytes;
            damaged[at] = static_cast<char>(damaged[at] ^ mask);
            Kov::FilesHeader read;
            std::string error;
            EXPECT_FALSE(Kov::decodeHeader(damaged, read, error)) << at << " ^ " << int(mask);
            EXPECT_FALSE(error.empty());
        }
    }
}

// Beside each class file's generation stands its size and checksum, in
// the part of the header only this library reads; a class file is read
// only when it is the one recorded.
TEST(FilesHeaderFormat, AClassFileSumStandsBesideItsGeneration) {
    // Book and Tag have generations, but only Book has a sum, so the sums part lists one class.
    Kov::FilesHeader header;
    header.user = "u";
    header.passwordField = "p";
    header.nextObjectID = 9;
    header.files["Book"] = 4;
    header.files["Tag"] = 2;
    header.sums["Book"] = Kov::filesFileSum("the bytes of Book.cls");
    // Generations are keyed entries whose names end in "_FILE", and they come in key order, Book
    // before Tag.
    const std::string layout =
        Bytes().text("u").text("p").i32(9).i32(2).text("Book_FILE").i32(4).text("Tag_FILE").i32(2).str();
    Bytes sums;
    sums.i32(1);
    kovtest::fileSum(sums, "Book", "the bytes of Book.cls");
    const std::string bytes = Kov::encodeHeader(header);
    ASSERT_EQ(bytes, kovtest::checksummedHeader(layout, sums.str()));

    Kov::FilesHeader read;
    std::string error;
    ASSERT_TRUE(Kov::decodeHeader(bytes, read, error)) << error;
    EXPECT_EQ(read.sums, header.sums);
    // The header's checksum covers everything but its last 4 bytes, which hold that checksum.
    EXPECT_EQ(read.fileChecksum, Kov::filesChecksum(bytes.substr(0, bytes.size() - 4)));
    EXPECT_TRUE(Kov::matchesFileSum("the bytes of Book.cls", read.sums["Book"], error));
    // Changing one letter keeps the length at 21 bytes but not the checksum, so the message gives
    // the size and checksum found and then those recorded.
    EXPECT_FALSE(Kov::matchesFileSum("the bytes of Book.clS", read.sums["Book"], error));
    EXPECT_EQ(error.rfind("it is 21 bytes with the checksum ", 0), 0u) << error;
    char recorded[9];
    // The recorded checksum appears in the message as eight lower-case hex digits, which is how it
    // is formatted here to match.
    std::snprintf(recorded, sizeof recorded, "%08x", read.sums["Book"].checksum);
    EXPECT_NE(error.find(std::string(", where 21 bytes with the checksum ") + recorded +
                         " were written"),
              std::string::npos)
        << error;

    // Only a class with a class file has a sum.
    Bytes orphan;
    // A sum for Shelf, which has no generation entry, makes the whole header refused, and the
    // message names the class.
    orphan.i32(1);
    kovtest::fileSum(orphan, "Shelf", "");
    EXPECT_FALSE(Kov::decodeHeader(kovtest::checksummedHeader(layout, orphan.str()), read, error));
    EXPECT_NE(error.find("Shelf"), std::string::npos) << error;
    // Only a commit that rewrites class files changes a sum, and it writes
    // the whole header.
    Kov::FilesHeader after = header;
    // A sum that differs cannot be carried as a header change, so a commit that rewrites class
    // files must write the whole header.
    after.sums["Tag"] = Kov::filesFileSum("Tag.cls");
    std::string change;
    EXPECT_FALSE(Kov::encodeHeaderChange(header, after, change));
}

// The key M_MODEL appears twice; the later value 2 wins and only one entry is kept.
TEST(FilesHeaderFormat, ARepeatedKeyReplacesTheEarlierEntry) {
    Kov::FilesHeader read;
    std::string error;
    ASSERT_TRUE(Kov::decodeHeader(
        Bytes().text("u").text("p").i32(1).i32(2).text("M_MODEL").i32(1).text("M_MODEL").i32(2).str(),
        read, error));
    EXPECT_EQ(read.versions.size(), 1u);
    EXPECT_EQ(read.versions["M_MODEL"], 2);
}

// A commit's journal entry says what it changed in the header: the next
// object id and the entries added or counted up; anything else needs the
// whole header.
TEST(FilesHeaderFormat, AHeaderChangeCarriesTheNextIDAndTheEntriesThatChanged) {
    // before and after differ only in file entries: Book counts up from 4 to 5 and Tag is new with
    // 1.
    Kov::FilesHeader before;
    before.user = "u";
    before.passwordField = "$verifier$";
    before.nextObjectID = 17;
    before.versions["M_MODEL"] = 1;
    before.files["Book"] = 4;
    Kov::FilesHeader after = before;
    after.files["Book"] = 5;
    after.files["Tag"] = 1;
    std::string change;
    ASSERT_TRUE(Kov::encodeHeaderChange(before, after, change));
    // The change is the next object id 17, then the count 2, then only the entries that differ,
    // keyed as in the header, and Book_FILE is not written twice.
    EXPECT_EQ(change,
              Bytes().i32(17).i32(2).text("Book_FILE").i32(5).text("Tag_FILE").i32(1).str());

    // Each case states whether a change can be carried as a header change; user, password and
    // removed entries cannot.
    const struct {
        const char* what;
        std::function<void(Kov::FilesHeader&)> change;
        bool expressible;
    } cases[] = {
        {"nothing", [](Kov::FilesHeader&) {}, true},
        {"the next object id", [](Kov::FilesHeader& h) { h.nextObjectID = 1024; }, true},
        {"a class file's generation", [](Kov::FilesHeader& h) { h.files["Book"] = 9; }, true},
        {"a new version entry", [](Kov::FilesHeader& h) { h.versions["Book_CLASS"] = 2; }, true},
        {"the user", [](Kov::FilesHeader& h) { h.user = "v"; }, false},
        {"the password field", [](Kov::FilesHeader& h) { h.passwordField = "other"; }, false},
        {"an entry gone", [](Kov::FilesHeader& h) { h.files.erase("Book"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Kov::FilesHeader changed = before;
        c.change(changed);
        std::string bytes;
        // When it can be carried, applying the change to a copy of before must encode exactly like
        // the changed header.
        ASSERT_EQ(Kov::encodeHeaderChange(before, changed, bytes), c.expressible);
        if (!c.expressible) continue;
        Kov::FilesHeader applied = before;
        std::string error;
        ASSERT_TRUE(Kov::applyHeaderChange(bytes, applied, error)) << error;
        EXPECT_EQ(Kov::encodeHeader(applied), Kov::encodeHeader(changed));
    }

    // Cut short anywhere or followed by more: refused, the header untouched.
    for (size_t length = 0; length <= change.size(); ++length) {
        const std::string damaged = length < change.size() ? change.substr(0, length) : change + "x";
        Kov::FilesHeader applied = before;
        std::string error;
        EXPECT_FALSE(Kov::applyHeaderChange(damaged, applied, error)) << length;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(Kov::encodeHeader(applied), Kov::encodeHeader(before));
    }
}

// A layout file ends in its checksum: a changed byte anywhere (a field's
// name above all, which would otherwise read as another layout) is refused.
TEST(FilesLayoutFormat, ALayoutIsItsItemsAndAChecksumAndAnyChangedByteIsRefused) {
    // A layout file is the text KOVLAYOUT, the item count 3, each item as a kind byte and its name
    // (a String with its maximum, an end with its association and role), the text END and a
    // checksum.
    Kov::FLayout layout;
    layout.addField("KovObjectID", FKind::ULong);
    layout.addField("Email", FKind::String, 40);
    layout.addEnd("Owns", "items", false);
    const std::string bytes = Kov::encodeLayout(layout);
    EXPECT_EQ(bytes, kovtest::withChecksum(Bytes()
                                               .text("KOVLAYOUT").i32(3)
                                               .byte(0).text("KovObjectID")
                                               .byte(2).text("Email").i32(40)
                                               .byte(11).text("Owns").text("items")
                                               .text("END")
                                               .str()));
    Kov::FLayout read;
    std::string error;
    ASSERT_TRUE(Kov::decodeLayout(bytes, read, error)) << error;
    EXPECT_TRUE(read == layout);
    // The highest bit of each byte is flipped in turn, the checksum's own bytes included, and
    // every damaged file must be refused.
    for (size_t at = 0; at < bytes.size(); ++at) {
        std::string damaged = bytes;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x80);
        EXPECT_FALSE(Kov::decodeLayout(damaged, read, error)) << at;
    }
    for (size_t kept = 0; kept < bytes.size(); ++kept) {
        EXPECT_FALSE(Kov::decodeLayout(bytes.substr(0, kept), read, error)) << kept;
    }
    // The read layout still holds the last good decode after all those failures, so a failed
    // decode leaves its output alone.
    EXPECT_TRUE(read == layout);  // untouched by the failures
}

// The CRC-32 bit by bit, as its definition gives it.
static uint32_t crc32BitByBit(std::string_view aBytes) {
    // CRC-32 as defined: the register starts at all ones, is inverted at the end, and shifts right
    // with the reversed polynomial 0xEDB88320.
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : aBytes) {
        crc ^= byte;
        // 0u - (crc & 1u) is all ones when the low bit is set and 0 otherwise, so the polynomial
        // is XORed in only on a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

TEST(FilesChecksum, IsTheCommonCrc32) {
    // An empty input sums to 0, since the all-ones start inverted at the end is 0.
    EXPECT_EQ(Kov::filesChecksum("123456789"), 0xCBF43926u);
    EXPECT_EQ(Kov::filesChecksum(""), 0u);
}

TEST(FilesChecksum, EveryLengthAndEverySplitGivesTheSameSum) {
    // The fast code works on blocks of 16 to 256 bytes with the rest done
    // apart; a class file is also summed piece by piece as it is written.
    std::string bytes(1 << 20, '\0');
    // A fixed linear congruential sequence fills the megabyte, taking its high byte each time, so
    // the bytes are the same on every run.
    uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    const std::string_view all(bytes);
    // Every length from 0 to 700 covers each block size from 16 to 256 bytes together with every
    // remainder left over.
    for (size_t length = 0; length <= 700; ++length) {
        ASSERT_EQ(Kov::filesChecksum(all.substr(0, length)), crc32BitByBit(all.substr(0, length)))
            << length;
    }
    const uint32_t whole = Kov::filesChecksum(all);
    EXPECT_EQ(whole, crc32BitByBit(all));
    // filesChecksum with an earlier sum continues from it, so summing two parts one after the
    // other must equal summing the whole, at splits inside a block, at its edges and near the end.
    for (size_t split : {size_t{1}, size_t{15}, size_t{64}, size_t{4097}, all.size() - 3}) {
        EXPECT_EQ(Kov::filesChecksum(Kov::filesChecksum(all.substr(0, split)), all.substr(split)),
                  whole)
            << split;
    }
}

TEST(FilesCommitMarker, AMarkerIsItsFilesWithTheirIdentitiesAndAChecksum) {
    // Every bit of both halves of an identity is kept.
    Kov::FilesCommitRecord record{true, 0x8000000100000002u, 0xFFFFFFFEu, {}};
    record.files.push_back({"database.kov", 0x100000001u, 7});
    record.files.push_back({"B C.cls", 3, 0});
    // Each file is its name followed by two 64-bit values split into halves, and the body ends
    // with the text END before the checksum over the body.
    const std::string body = Bytes()
                                 .text("KOVCOMMIT")
                                 .i32(1)
                                 .i32(2).i32(0x80000001u)
                                 .i32(0xFFFFFFFEu).i32(0)
                                 .i32(2)
                                 .text("database.kov").i32(1).i32(1).i32(7).i32(0)
                                 .text("B C.cls").i32(3).i32(0).i32(0).i32(0)
                                 .text("END")
                                 .str();
    const std::string marker = Kov::encodeCommitMarker(record);
    EXPECT_EQ(marker, Bytes().raw(body).i32(Kov::filesChecksum(body)).str());
    Kov::FilesCommitRecord read;
    std::string error;
    ASSERT_TRUE(Kov::decodeCommitMarker(marker, read, error)) << error;
    EXPECT_EQ(read, record);

    // On a file system without generations every identity is written as 0.
    record.identified = false;
    ASSERT_TRUE(Kov::decodeCommitMarker(Kov::encodeCommitMarker(record), read, error)) << error;
    EXPECT_FALSE(read.identified);
    EXPECT_EQ(read.directoryInode, 0u);
    EXPECT_EQ(read.files[0], (Kov::FilesMarkedFile{"database.kov", 0, 0}));

    // Cut off anywhere, or any byte changed, it is damaged.
    for (size_t kept = 0; kept < marker.size(); ++kept) {
        EXPECT_FALSE(Kov::decodeCommitMarker(marker.substr(0, kept), read, error)) << kept;
    }
    // Flipping the lowest bit of any single byte is caught by the checksum.
    for (size_t at = 0; at < marker.size(); ++at) {
        std::string flipped = marker;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x01);
        EXPECT_FALSE(Kov::decodeCommitMarker(flipped, read, error)) << at;
    }
    // read keeps what the last good decode gave, so none of the failures wrote into it.
    EXPECT_EQ(read.files[0].name, "database.kov");  // untouched by the failures

    // A plain name is not empty, not "." or "..", and holds no slash, so it cannot leave the
    // store's directory.
    for (const char* name : {"", ".", "..", "a/b", "/abs"}) {
        EXPECT_FALSE(Kov::isPlainFileName(name)) << name;
    }
    // Names that only begin with dots still count as plain.
    for (const char* name : {"A.cls", "..A.cls", ".hidden"}) {
        EXPECT_TRUE(Kov::isPlainFileName(name)) << name;
    }
}

}  // namespace

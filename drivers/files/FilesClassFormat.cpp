// FilesClassFormat.cpp: writing and strictly reading class files.
//
// The reader trusts nothing in the file: the record count is checked
// against the least space that many records need before anything is
// allocated, every read is bounded by the buffer, and a many-end list ends
// at its 0 or at the end of the file, which is then an error.
#include <drivers/files/FilesClassFormat.h>

#include <drivers/files/FTable.h>
#include <drivers/files/FilesStream.h>
#include <drivers/files/FilesTextCut.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Kov {

namespace {

constexpr size_t kMaxInt32 = static_cast<size_t>(std::numeric_limits<int32_t>::max());

// Gathers the bytes of records before they go to the writer in one
// append: a record is a handful of small values, and appending each to the
// writer's string cost more than the bytes it copies (a call and a check
// of room per value).  A value is stored here with one copy of its bytes.
// Texts and blobs too large for the stage go to the writer directly, after
// what is staged.  Writes what FilesWriter would.
class RecordStage {
public:
    explicit RecordStage(FilesWriter& aWriter) : myWriter(aWriter) {}
    RecordStage(const RecordStage&) = delete;
    RecordStage& operator=(const RecordStage&) = delete;

    void writeInt(int32_t aValue) { put(static_cast<uint32_t>(aValue)); }
    void writeUInt(uint32_t aValue) { put(aValue); }
    void writeBool(bool aValue) { put(static_cast<unsigned char>(aValue ? 1 : 0)); }
    void writeFloat(float aValue) { put(std::bit_cast<uint32_t>(aValue)); }
    void writeDouble(double aValue) { put(std::bit_cast<uint64_t>(aValue)); }
    // The bytes up to the first NUL of aText (all of them when there is
    // none), then a NUL.
    void writeText(std::string_view aText) {
        const size_t nul = aText.find('\0');
        if (nul != std::string_view::npos) aText = aText.substr(0, nul);
        writeBytes(aText.data(), aText.size());
        put(static_cast<unsigned char>(0));
    }
    void writeBytes(const char* aData, size_t aSize) {
        if (aSize > kSize / 2) {
            flush();
            myWriter.writeBytes(aData, aSize);
            return;
        }
        room(aSize);
        if (aSize != 0) std::memcpy(myBytes + mySize, aData, aSize);
        mySize += aSize;
    }
    size_t size() const { return mySize; }
    // Hands what is staged to the writer.
    void flush() {
        myWriter.writeBytes(myBytes, mySize);
        mySize = 0;
    }

private:
    static constexpr size_t kSize = 4096;

    void room(size_t aSize) {
        if (mySize + aSize > kSize) flush();
    }
    // An unsigned value in little-endian order, in one copy on a
    // little-endian machine.
    template <class T>
    void put(T aValue) {
        room(sizeof(T));
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(myBytes + mySize, &aValue, sizeof(T));
        } else {
            for (size_t i = 0; i < sizeof(T); ++i) {
                myBytes[mySize + i] = static_cast<char>((aValue >> (8 * i)) & 0xFF);
            }
        }
        mySize += sizeof(T);
    }

    FilesWriter& myWriter;
    size_t mySize = 0;
    char myBytes[kSize];
};

// Writes value anIndex of a record (aField), read in place: a class file
// writes every value of every record, and making an FValue of each cost
// more than writing it.  The layout lists the fields in value order, so
// the reader goes through each record once.
inline bool encodeValue(RecordStage& aWriter, const FField& aField, FValueReader& aRecord,
                        size_t anIndex, std::string& anError) {
    switch (aField.kind) {
    case FKind::ULong:
    case FKind::UInt: aWriter.writeUInt(aRecord.fixedValue<uint32_t>(anIndex)); return true;
    case FKind::Long:
    case FKind::Int: aWriter.writeInt(aRecord.fixedValue<int32_t>(anIndex)); return true;
    case FKind::Bool: aWriter.writeBool(aRecord.fixedValue<bool>(anIndex)); return true;
    case FKind::Float: aWriter.writeFloat(aRecord.fixedValue<float>(anIndex)); return true;
    case FKind::Double: aWriter.writeDouble(aRecord.fixedValue<double>(anIndex)); return true;
    case FKind::Timestamp: {
        const FTimestamp time = aRecord.fixedValue<FTimestamp>(anIndex);
        aWriter.writeInt(time.days);
        aWriter.writeInt(time.seconds);
        return true;
    }
    case FKind::String: {
        std::string_view text = aRecord.textValue(anIndex);
        text = text.substr(0, keptTextLength(text, static_cast<size_t>(aField.maxLength)));
        if (text.size() > kMaxInt32) {
            anError = "the text of " + aField.name + " is too long to store";
            return false;
        }
        aWriter.writeInt(static_cast<int32_t>(text.size()));
        aWriter.writeText(text);
        return true;
    }
    case FKind::Blob: {
        const std::string_view bytes = aRecord.blobValue(anIndex);
        if (bytes.size() > kMaxInt32) {
            anError = "the blob " + aField.name + " is too large to store";
            return false;
        }
        aWriter.writeInt(static_cast<int32_t>(bytes.size()));
        aWriter.writeBytes(bytes.data(), bytes.size());
        return true;
    }
    }
    return false;
}

inline void encodeEnd(RecordStage& aWriter, const FAssociation& anEnd) {
    if (anEnd.isOneEnd()) {
        aWriter.writeUInt(anEnd.partner());
        return;
    }
    for (uint32_t id : anEnd.partners()) aWriter.writeUInt(id);
    aWriter.writeUInt(0);
}

// Reads one fixed-size value through aRead into value anIndex of aRecord.
template <class T>
bool decodeFixed(FilesReader& aReader, bool (FilesReader::*aRead)(T&), FRecordMaker& aRecord,
                 size_t anIndex) {
    T value;
    if (!(aReader.*aRead)(value)) return false;
    aRecord.setFixed(anIndex, value);
    return true;
}

// Reads the value of field anIndex (aField) from aReader into aRecord.
bool decodeValue(FilesReader& aReader, const FField& aField, FRecordMaker& aRecord,
                 size_t anIndex) {
    switch (aField.kind) {
    case FKind::ULong:
    case FKind::UInt:
        return decodeFixed(aReader, &FilesReader::readUInt, aRecord, anIndex);
    case FKind::Long:
    case FKind::Int:
        return decodeFixed(aReader, &FilesReader::readInt, aRecord, anIndex);
    case FKind::Bool:
        return decodeFixed(aReader, &FilesReader::readBool, aRecord, anIndex);
    case FKind::Float:
        return decodeFixed(aReader, &FilesReader::readFloat, aRecord, anIndex);
    case FKind::Double:
        return decodeFixed(aReader, &FilesReader::readDouble, aRecord, anIndex);
    case FKind::Timestamp: {
        FTimestamp time;
        if (!aReader.readInt(time.days) || !aReader.readInt(time.seconds)) return false;
        aRecord.setFixed(anIndex, time);
        return true;
    }
    case FKind::String: {
        int32_t length;
        std::string_view text;
        if (!aReader.readInt(length) || length < 0 || !aReader.readText(text)) return false;
        aRecord.setBytes(anIndex, text);
        return true;
    }
    case FKind::Blob: {
        int32_t size;
        std::string_view bytes;
        if (!aReader.readInt(size) || size < 0 ||
            !aReader.readBytes(static_cast<size_t>(size), bytes)) {
            return false;
        }
        aRecord.setBytes(anIndex, bytes);
        return true;
    }
    }
    return false;
}

bool decodeEnd(FilesReader& aReader, FAssociation& anEnd) {
    uint32_t id;
    if (anEnd.isOneEnd()) {
        if (!aReader.readUInt(id)) return false;
        anEnd.add(id);
        return true;
    }
    while (aReader.readUInt(id)) {
        if (id == 0) return true;
        anEnd.add(id);
    }
    return false;
}

}  // namespace

namespace {

// A piece handed over while a class file is encoded.
constexpr size_t kPiece = 256 * 1024;

// Encodes the record count and aRecords into aWriter, calling aFull()
// whenever the writer holds aPiece bytes or more (it takes them out).  One
// function for both forms keeps the value encoding inlined in one place.
bool encodeRecords(const FLayout& aLayout, const std::vector<const FObject*>& aRecords,
                   FilesWriter& aWriter, size_t aPiece, const std::function<bool()>& aFull,
                   std::string& anError) {
    if (aRecords.size() > kMaxInt32) {
        anError = "too many objects to store in one class file";
        return false;
    }
    aWriter.writeInt(static_cast<int32_t>(aRecords.size()));
    RecordStage stage(aWriter);
    for (const FObject* record : aRecords) {
        FValueReader values(*record);
        for (const FLayout::Item& item : aLayout.items()) {
            if (item.isEnd) {
                encodeEnd(stage, record->ends()[item.index]);
            } else if (!encodeValue(stage, aLayout.fields()[item.index], values, item.index,
                                    anError)) {
                return false;
            }
        }
        // The piece is judged by what the writer holds.
        if (aWriter.size() + stage.size() >= aPiece) {
            stage.flush();
            if (!aFull()) return false;
        }
    }
    stage.flush();
    return true;
}

}  // namespace

bool encodeClassFile(const FLayout& aLayout, const std::vector<const FObject*>& aRecords,
                     std::string& aBytes, std::string& anError) {
    FilesWriter writer;
    // Each record takes at least its minimal size; texts and lists add to
    // it, and the buffer grows on from there.
    writer.reserve(4 + aRecords.size() * aLayout.minimalRecordSize() * 2);
    if (!encodeRecords(aLayout, aRecords, writer, SIZE_MAX, [] { return true; }, anError)) {
        return false;
    }
    aBytes = writer.take();
    return true;
}

bool encodeClassFile(const FLayout& aLayout, const std::vector<const FObject*>& aRecords,
                     const std::function<bool(std::string_view)>& aWrite, std::string& anError) {
    FilesWriter writer;
    // A piece, and the record that ends it.
    writer.reserve(kPiece + 2 * aLayout.minimalRecordSize() + 64);
    auto full = [&] {
        if (!aWrite(writer.bytes())) return false;
        writer.clear();
        return true;
    };
    return encodeRecords(aLayout, aRecords, writer, kPiece, full, anError) &&
           (writer.size() == 0 || full());
}

namespace {

// Reads a whole class file; aStart(count) is told the number of records
// once it is known to fit the file, and aTake(record) gets each record as
// soon as it is read.  False, with a message, at the first fault: the
// records taken so far are then to be dropped by the caller.
template <class Start, class Take>
bool decodeRecords(std::string_view aBytes, const FLayout& aLayout, Start aStart, Take aTake,
                   std::string& anError) {
    FilesReader reader(aBytes);
    int32_t count;
    if (!reader.readInt(count)) {
        anError = "the file is shorter than its record count";
        return false;
    }
    const size_t least = aLayout.minimalRecordSize() == 0 ? 1 : aLayout.minimalRecordSize();
    if (count < 0 || static_cast<size_t>(count) > reader.remaining() / least) {
        anError = "the record count " + std::to_string(count) +
                  " does not fit the size of the file";
        return false;
    }
    aStart(static_cast<size_t>(count));
    // One maker for every record: each value goes from the file's bytes
    // straight into the record's block.
    FRecordMaker maker(aLayout);
    for (int32_t n = 0; n < count; ++n) {
        for (const FLayout::Item& item : aLayout.items()) {
            const bool ok = item.isEnd
                                ? decodeEnd(reader, maker.end(item.index))
                                : decodeValue(reader, aLayout.fields()[item.index], maker,
                                              item.index);
            if (!ok) {
                const std::string what =
                    item.isEnd ? "association end " + endName(aLayout.ends()[item.index])
                               : "attribute " + aLayout.fields()[item.index].name;
                anError = "record " + std::to_string(n + 1) + " of " + std::to_string(count) +
                          " is damaged or cut off at its " + what;
                return false;
            }
        }
        FObject record = maker.make();
        aTake(std::move(record));
    }
    if (!reader.atEnd()) {
        anError = std::to_string(reader.remaining()) +
                  " bytes follow the last record: the file does not match the class";
        return false;
    }
    return true;
}

}  // namespace

bool decodeClassFile(std::string_view aBytes, const FLayout& aLayout,
                     std::vector<FObject>& aRecords, std::string& anError) {
    std::vector<FObject> records;
    if (!decodeRecords(
            aBytes, aLayout, [&records](size_t aCount) { records.reserve(aCount); },
            [&records](FObject&& aRecord) { records.push_back(std::move(aRecord)); },
            anError)) {
        return false;
    }
    aRecords = std::move(records);
    return true;
}

bool decodeClassFile(std::string_view aBytes, FTable& aTable, std::string& anError) {
    return decodeRecords(
        aBytes, aTable.layout(), [&aTable](size_t aCount) { aTable.reserve(aCount); },
        [&aTable](FObject&& aRecord) { aTable.insert(std::move(aRecord)); }, anError);
}

}  // namespace Kov

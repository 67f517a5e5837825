// FilesJournalApply.cpp: the journal's entries put onto class tables, and
// the fold that writes them into the class files.
#include <drivers/files/FilesJournalApply.h>

#include <drivers/files/FilesChecksum.h>
#include <drivers/files/FilesClassFormat.h>
#include <drivers/files/FilesLayoutFormat.h>

namespace Kov {

// Each matching entry is applied oldest first; within one entry its records are inserted before
// its removed ids are erased, so an id both written and removed in the same entry ends up gone.
bool applyJournal(const FilesJournal& aJournal, const std::string& aName, FTable& aTable,
                  std::string& anError) {
    for (const FilesJournalEntry& entry : aJournal.entries) {
        for (const FilesJournalClass& changed : entry.classes) {
            if (changed.name != aName) continue;
            std::vector<FObject> records;
            if (!decodeClassFile(changed.records, aTable.layout(), records, anError)) {
                anError = "the records of " + aName + " in journal entry " +
                          std::to_string(entry.sequence) + " are damaged (" + anError + ")";
                return false;
            }
            for (FObject& record : records) aTable.insert(std::move(record));
            for (uint32_t id : changed.removed) aTable.erase(id);
        }
    }
    return true;
}

// The set holds each class once and in name order, so a class changed by several entries is folded
// once.
std::set<std::string> journaledClasses(const FilesJournal& aJournal) {
    std::set<std::string> names;
    for (const FilesJournalEntry& entry : aJournal.entries) {
        for (const FilesJournalClass& changed : entry.classes) names.insert(changed.name);
    }
    return names;
}

// The layout file is read first because the class file and the journal's records both decode in
// that layout; when aHeader records a file sum for aName, the class file must match it before
// decoding, so a class file other than the one the header was written with is refused.
bool foldClass(FilesStore& aStore, const FilesJournal& aJournal, const FilesHeader& aHeader,
               const std::string& aName, std::string& aBytes, std::string& anError) {
    const std::string layoutFile = aName + kFilesLayoutSuffix;
    const std::string classFile = aName + ".cls";
    std::string bytes;
    std::string reason;
    FLayout layout;
    if (aStore.read(layoutFile, bytes, reason) != FileSystem::ReadResult::Ok ||
        !decodeLayout(bytes, layout, reason)) {
        anError = "the layout file " + aStore.pathOf(layoutFile) +
                  " of a journaled class can not be read (" + reason + ")";
        return false;
    }
    FTable table(layout);
    auto recorded = aHeader.sums.find(aName);
    if (aStore.read(classFile, bytes, reason) != FileSystem::ReadResult::Ok ||
        (recorded != aHeader.sums.end() && !matchesFileSum(bytes, recorded->second, reason)) ||
        !decodeClassFile(bytes, table, reason)) {
        anError = "the class file " + aStore.pathOf(classFile) +
                  " of a journaled class can not be read (" + reason + ")";
        return false;
    }
    if (!applyJournal(aJournal, aName, table, anError)) return false;
    return encodeClassFile(layout, table.records(), aBytes, anError);
}

bool addFold(FilesStore& aStore, const FilesJournal& aJournal, FilesHeader& aHeader,
             std::vector<FilesNewFile>& aFiles, std::string& anError) {
    for (const std::string& name : journaledClasses(aJournal)) {
        const std::string classFile = name + ".cls";
        bool written = false;
        // A class file the commit already writes is skipped: those bytes stand, and folding the
        // journal on top of them would be wrong.
        for (const FilesNewFile& file : aFiles) written = written || file.name == classFile;
        if (written) continue;
        std::string bytes;
        if (!foldClass(aStore, aJournal, aHeader, name, bytes, anError)) return false;
        // The new sum is recorded so that the header written with this commit accepts the folded
        // bytes when they are next read.
        aHeader.sums[name] = filesFileSum(bytes);
        aFiles.emplace_back(classFile, std::move(bytes));
    }
    // The empty journal goes after every class file, so the same commit that writes the folded
    // files also clears the journal.
    aFiles.emplace_back(aStore.journalName(), std::string());
    return true;
}

}  // namespace Kov

// Vocabulary.cpp: the hostile names, drawn by kind.
#include "Vocabulary.h"

#include <drivers/access/MsxsReservedWords.h>
#include <drivers/oracle/OraReservedWords.h>
#include <drivers/sqlserver/MsqlReservedWords.h>
#include <db/StoreNames.h>
#include <zelkor/generator/CppNames.h>
#include <zelkor/generator/SystemNames.h>

#include <cctype>
#include <set>

namespace fuzzdesigns {

namespace {

// The words drawName returns unchanged for its Everyday draws and that longName runs together,
// each a single capitalised word, so a long name reads like "OrderDateValue" before it is cut.
const std::vector<std::string> kEveryday = {
    "Order", "Date", "Time", "Value", "Count", "Key", "Level", "Set", "Table", "Select",
    "Group", "Option", "Number", "Text", "Min", "Max", "Sum", "User", "Size", "Type", "File",
    "Name", "Index", "View", "Column", "Row", "Status", "Position", "Comment", "Description",
    "Start", "End", "Begin", "Limit", "Range", "Section", "Session", "Schema", "Role",
    "Access", "Action", "Current", "Default", "Check", "Public", "Language", "Year", "Month",
    "Day", "Hour", "Minute", "Second", "Zone", "Mode", "State", "Result", "Data", "Label",
    "Note", "Item", "Entry", "Record", "Owner", "Parent", "Child", "Source", "Target", "Path",
    "Link", "Image", "Class", "Model", "Instance", "Version", "Account", "Customer",
    "Invoice", "Product", "Price", "Amount", "Quantity", "Address", "Person", "Company",
    "Message", "Event", "Signal", "Clock", "Random", "Exit", "Abort", "Error", "Free",
    "Read", "Write", "Open", "Close", "Sleep", "System", "Main", "Print", "Share", "Grant",
    "Rule", "Plan", "Session", "Desk", "Room", "Book", "Shelf", "Author", "Title", "Page",
    "Line", "Point", "Shape", "Color", "Unit", "Measure", "Week", "Period", "Mark", "Flag",
    "Sort", "Filter", "Union", "Join", "Match", "Case", "When", "Then", "Else", "Local",
    "Global", "Primary", "Foreign", "Unique", "Identity", "Sequence", "Package", "Procedure",
    "Trigger", "Cursor", "Fetch", "Commit", "Rollback", "Lock", "Mutex", "Pointer",
    "Listener", "Handler", "Exception", "Transaction", "Selection", "Condition"};

// Lowers every letter and then raises the first, so "ORDER" and "order" both become "Order"; an
// empty word comes back empty. The casts to unsigned char keep negative char values away from
// tolower and toupper, for which they are undefined.
std::string capitalised(const std::string& aWord) {
    std::string word;
    for (char c : aWord) word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!word.empty()) word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    return word;
}

// The three stores' reserved words, each once, in capitals.
const std::vector<std::string>& reservedWords() {
    // Built by the lambda once, on the first call; the std::set merges a word that two or three
    // stores reserve into one entry and sorts the lot, so each reserved word appears once in the
    // vector.
    static const std::vector<std::string> theWords = [] {
        std::set<std::string> all;
        for (const Kov::SqlReservedWords* table :
             {&Kov::msxsReservedWords(), &Kov::msqlReservedWords(), &Kov::oraReservedWords()}) {
            all.insert(table->words().begin(), table->words().end());
        }
        return std::vector<std::string>(all.begin(), all.end());
    }();
    return theWords;
}

// Unlike reservedWords, this list keeps duplicates, so a name found in two tables is held twice;
// the five SystemNameTable ranges come first, in the order listed, then the hidden headers.
const std::vector<std::string>& systemWords() {
    static const std::vector<std::string> theWords = [] {
        std::vector<std::string> words;
        for (const zelkor::SystemNameTable& table :
             {zelkor::systemNames(), zelkor::cLibraryNames(), zelkor::includeGuards(),
              zelkor::instanceMembers(), zelkor::modelMembers()}) {
            // Each table is a begin/end pointer range, and only the name of each entry is kept.
            for (const zelkor::SystemName* at = table.begin; at != table.end; ++at) {
                words.push_back(at->name);
            }
        }
        // The hidden headers come as a plain word table rather than as SystemName entries, so the
        // whole range is appended at once.
        zelkor::WordTable headers = zelkor::hiddenHeaders();
        words.insert(words.end(), headers.begin, headers.end);
        return words;
    }();
    return theWords;
}

// Draws one of three treatments: 0 writes the name in capitals, 1 in small letters, and any other
// draw flips the case of one position, so "Order" may become "ORDER", "order" or "OrDer". A
// position holding a digit or underscore stays as it was, since toupper and tolower change only
// letters.
std::string flippedCase(Random& aRandom, const std::string& aName) {
    std::string flipped = aName;
    // Flip one letter, or write the whole name in one case.
    switch (aRandom.below(3)) {
    case 0:
        for (char& c : flipped) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        break;
    case 1:
        for (char& c : flipped) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        break;
    default: {
        // The position is drawn from the name's length, so any character can be the one flipped.
        int at = aRandom.below(static_cast<int>(flipped.size()));
        unsigned char c = static_cast<unsigned char>(flipped[static_cast<std::size_t>(at)]);
        flipped[static_cast<std::size_t>(at)] =
            static_cast<char>(std::isupper(c) ? std::tolower(c) : std::toupper(c));
    }
    }
    return flipped;
}

// Near the tool's limit for the name, or near half the longest name
// Access takes, so that two such names joined (a class's and an
// association's, in an index) come out near that longest name.
std::string longName(Random& aRandom, int aLimit) {
    const int half = Kov::StoreNames::longestName(Kov::StoreNames::Access) / 2;
    // Takes aLimit on a coin toss, or whenever half the longest Access name is over aLimit, so the
    // target never exceeds aLimit; with aLimit 30 and a half of 32 the target is always 30.
    const int target = aRandom.oneIn(2) || half > aLimit ? aLimit : half;
    const int length = target + aRandom.between(-3, 1);
    std::string name;
    while (static_cast<int>(name.size()) < length) name += aRandom.pick(kEveryday);
    // Cuts to the exact length but keeps at least one character: a target of 2 with an offset of
    // -3 gives -1, and the name is cut to its first letter.
    return name.substr(0, static_cast<std::size_t>(length < 1 ? 1 : length));
}

}  // namespace

// One draw out of a hundred values chooses the kind: 0–31 Everyday, 32–56 Reserved, 57–64 Keyword,
// 65–79 System, 80–89 CaseVariant and 90–99 Long.
Drawn drawName(Random& aRandom, int aLimit, const std::vector<std::string>& someTaken) {
    const int kind = aRandom.below(100);
    if (kind < 32) return {aRandom.pick(kEveryday), Source::Everyday};
    if (kind < 57) {
        const std::string& word = aRandom.pick(reservedWords());
        // Reserved words are held in capitals, so the user's spelling is the capitalised form, and
        // one draw in four is then flipped to capitals, small letters or a single changed letter.
        std::string written = capitalised(word);
        if (aRandom.oneIn(4)) written = flippedCase(aRandom, written);
        return {written, Source::Reserved};
    }
    if (kind < 65) {
        // The keyword list is copied once into a vector so that pick works on it as on the other
        // tables.
        static const std::vector<std::string> theKeywords = [] {
            std::vector<std::string> words;
            for (const char* word : zelkor::keywords()) words.push_back(word);
            return words;
        }();
        return {aRandom.pick(theKeywords), Source::Keyword};
    }
    if (kind < 80) return {aRandom.pick(systemWords()), Source::System};
    // With no names taken yet there is nothing to vary, and these draws fall through to a long
    // name.
    if (kind < 90 && !someTaken.empty()) {
        return {flippedCase(aRandom, aRandom.pick(someTaken)), Source::CaseVariant};
    }
    return {longName(aRandom, aLimit), Source::Long};
}

// Appends the number to "Thing", so 7 gives "Thing7" and distinct numbers give distinct names.
std::string plainName(int aNumber) { return "Thing" + std::to_string(aNumber); }

}  // namespace fuzzdesigns

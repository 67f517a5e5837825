// The library's holdings and members: authors, books and recordings in one
// transaction, members and their loans in a second, each written from a
// table of rows.  A quiet event log checks what each commit announced.
#include "Chapters.h"
#include "EventLog.h"
#include "Finders.h"

#include <iterator>
#include <map>
#include <string>
#include <vector>

// Midnight of the given day.
Timestamp day(int aYear, int aMonth, int aDate) {
    return Timestamp(aYear, aMonth, aDate, 0, 0, 0);
}

// A fixed moment, so that every run prints the same account.
Timestamp today() { return Timestamp(2024, 5, 20, 10, 0, 0); }

namespace {

struct AuthorRow {
    const char* name;
    int born;
    const char* country;
};

// Names are the keys of the authors map in catalogue(). Each name an ItemRow lists must appear
// here, or the at() lookup in describeItem throws std::out_of_range.
const AuthorRow kAuthors[] = {
    {"J. R. R. Tolkien", 1892, "England"},
    {"Ursula K. Le Guin", 1929, "United States"},
    {"Terry Pratchett", 1948, "England"},
    {"Neil Gaiman", 1960, "England"},
    {"Johann Sebastian Bach", 1685, "Germany"},
    {"Mike Oldfield", 1953, "England"},
};

// What books and recordings share.
struct ItemRow {
    const char* title;
    const char* shelfmark;
    Timestamp acquired;
    double price;
    bool referenceOnly;
    // Author names looked up in that map. An empty list leaves an item without authors and adds no
    // links.
    std::vector<const char*> authors;
};

struct BookRow {
    ItemRow item;
    int pages;
    const char* isbn;
    unsigned int edition;
};

const BookRow kBooks[] = {
    {{"The Hobbit", "F TOL", day(2015, 3, 2), 12.50, false, {"J. R. R. Tolkien"}},
     310, "978-0-00-000001-1", 3},
    {{"The Lord of the Rings", "F TOL", day(2015, 3, 2), 25.00, false, {"J. R. R. Tolkien"}},
     1178, "978-0-00-000002-8", 2},
    {{"A Wizard of Earthsea", "F LEG", day(2018, 9, 14), 9.99, false, {"Ursula K. Le Guin"}},
     183, "978-0-00-000003-5", 1},
    {{"The Left Hand of Darkness", "F LEG", day(2018, 9, 14), 11.50, false,
      {"Ursula K. Le Guin"}},
     304, "978-0-00-000004-2", 1},
    {{"Good Omens", "F PRA", day(2020, 1, 20), 9.99, false, {"Terry Pratchett", "Neil Gaiman"}},
     412, "978-0-00-000005-9", 1},
    {{"Small Gods", "F PRA", day(2020, 1, 20), 8.99, false, {"Terry Pratchett"}},
     284, "978-0-00-000006-6", 1},
    {{"Brewer's Dictionary of Phrase and Fable", "R 423", day(2012, 6, 30), 45.00, true, {}},
     1480, "978-0-00-000007-3", 19},
};

struct RecordingRow {
    ItemRow item;
    const char* format;
    unsigned int minutes;
    int tracks;
    float rating;
};

const RecordingRow kRecordings[] = {
    {{"Goldberg Variations", "M BAC", day(2016, 11, 5), 14.00, false, {"Johann Sebastian Bach"}},
     "CD", 38, 32, 4.8f},
    {{"Tubular Bells", "M OLD", day(2017, 4, 22), 8.99, false, {"Mike Oldfield"}},
     "LP", 49, 2, 4.5f},
    {{"Good Omens (radio play)", "A PRA", day(2021, 7, 1), 9.99, false,
      {"Terry Pratchett", "Neil Gaiman"}},
     "CD", 180, 6, 4.2f},
    {{"The Hobbit (audiobook)", "A TOL", day(2019, 10, 10), 30.00, false, {"J. R. R. Tolkien"}},
     "MP3-CD", 660, 10, 4.0f},
};

struct MemberRow {
    const char* name;
    unsigned long cardNumber;
    Timestamp joined;
    long fines;  // in cents; below zero is credit
    const char* notes;
};

const MemberRow kMembers[] = {
    {"Ann Archer", 100001, day(2019, 3, 4), 0, ""},
    {"Bob Baker", 100002, day(2021, 11, 20), 150, "Prefers recordings."},
    {"Carol Carter", 100003, day(2023, 1, 9), -50, "Moving away in the summer."},
    {"Dan Dorsey", 100004, day(2024, 2, 1), 0, ""},
};

struct LoanRow {
    const char* member;
    const char* title;
    Timestamp lent;
    Timestamp due;
    bool returned;
    int renewals;
};

// member must name a row of kMembers, and title must name an item that catalogue() committed,
// since findItem looks the title up in the store.
const LoanRow kLoans[] = {
    {"Ann Archer", "The Hobbit", day(2024, 5, 1), day(2024, 5, 29), false, 0},
    {"Ann Archer", "Goldberg Variations", day(2024, 4, 10), day(2024, 5, 8), false, 0},
    {"Bob Baker", "Good Omens", day(2024, 5, 12), day(2024, 6, 9), false, 0},
    {"Bob Baker", "Tubular Bells", day(2024, 2, 16), day(2024, 3, 29), true, 1},
    {"Carol Carter", "A Wizard of Earthsea", day(2024, 4, 20), day(2024, 5, 18), false, 0},
    {"Carol Carter", "Small Gods", day(2024, 5, 15), day(2024, 6, 12), false, 0},
};

// The attributes every item has, and its links to its authors.
void describeItem(Item* anItem, const ItemRow& aRow,
                  std::map<std::string, Pointer<Author>>& anAuthors) {
    anItem->setTitle(aRow.title);
    anItem->setShelfmark(aRow.shelfmark);
    anItem->setAcquired(aRow.acquired);
    anItem->setPrice(aRow.price);
    anItem->setReferenceOnly(aRow.referenceOnly);
    for (const char* name : aRow.authors) anItem->addAuthors(anAuthors.at(name));
}

// A few bytes, one of them zero, as a stand-in for a cover picture.
Blob coverOf(const BookRow& aRow) {
    const unsigned char bytes[] = {0x89, 'K', 'O', 'V', 0x00,
                                   static_cast<unsigned char>(aRow.pages & 0xff)};
    return Blob(bytes, sizeof bytes);
}

}  // namespace

void catalogue(LendingLibrary& aLibrary, Account& anAccount) {
    anAccount.chapter("Cataloguing: authors, books and recordings in one transaction");
    EventLog log(anAccount, "catalogue");
    // The log listens before the transaction starts, so that it hears every event of the commit.
    log.setQuiet(true);
    log.listenTo(aLibrary);

    aLibrary.startTransaction();
    // Keyed by name, these are what describeItem links each item to.
    std::map<std::string, Pointer<Author>> authors;
    for (const AuthorRow& row : kAuthors) {
        Author* author = static_cast<Author*>(aLibrary.getAuthorClass()->newInstance());
        author->setName(row.name);
        author->setBorn(row.born);
        author->setCountry(row.country);
        authors[row.name] = author;
    }
    // Counts item-author pairs. Books give 1+1+1+1+2+1+0 = 7 and recordings 1+1+2+1 = 5, so 12
    // links in all.
    int links = 0;
    for (const BookRow& row : kBooks) {
        Book* book = static_cast<Book*>(aLibrary.getBookClass()->newInstance());
        describeItem(book, row.item, authors);
        book->setPages(row.pages);
        book->setIsbn(row.isbn);
        book->setEdition(row.edition);
        book->setCover(coverOf(row));
        links += static_cast<int>(row.item.authors.size());
    }
    for (const RecordingRow& row : kRecordings) {
        Recording* recording = static_cast<Recording*>(aLibrary.getRecordingClass()->newInstance());
        describeItem(recording, row.item, authors);
        recording->setFormat(row.format);
        recording->setMinutes(row.minutes);
        recording->setTracks(row.tracks);
        recording->setRating(row.rating);
        links += static_cast<int>(row.item.authors.size());
    }
    aLibrary.commit();

    // 6 authors, 7 books and 4 recordings: 17 objects.
    const int objects = static_cast<int>(std::size(kAuthors) + std::size(kBooks) +
                                         std::size(kRecordings));
    anAccount.say("committed %zu authors, %zu books and %zu recordings", std::size(kAuthors),
                  std::size(kBooks), std::size(kRecordings));
    // One Added event is expected per new object and one Linked event per item-author pair.
    anAccount.check(log.count(EventLog::Added) == objects,
                    "the listeners heard of %d new objects (expected %d)",
                    log.count(EventLog::Added), objects);
    anAccount.check(log.count(EventLog::Linked) == links,
                    "and of %d links between items and authors (expected %d)",
                    log.count(EventLog::Linked), links);
    // The log is detached before it goes out of scope at the function's end.
    log.stopListening(aLibrary);
}

// The items must already be in the store, so this runs after catalogue().
void enrolMembers(LendingLibrary& aLibrary, Account& anAccount) {
    anAccount.chapter("Members and their loans in a second transaction");
    EventLog log(anAccount, "loans");
    log.setQuiet(true);
    log.listenTo(aLibrary);

    aLibrary.startTransaction();
    std::map<std::string, Pointer<Member>> members;
    for (const MemberRow& row : kMembers) {
        Member* member = static_cast<Member*>(aLibrary.getMemberClass()->newInstance());
        member->setName(row.name);
        member->setCardNumber(row.cardNumber);
        member->setJoined(row.joined);
        member->setFines(row.fines);
        member->setNotes(row.notes);
        members[row.name] = member;
    }
    for (const LoanRow& row : kLoans) {
        // The items were committed before: found in the store by title.
        Pointer<Item> item = findItem(aLibrary, row.title);
        Loan* loan = static_cast<Loan*>(aLibrary.getLoanClass()->newInstance());
        loan->setLent(row.lent);
        loan->setDue(row.due);
        loan->setReturned(row.returned);
        loan->setRenewals(row.renewals);
        loan->setItem(item);
        // at() throws std::out_of_range for a member name that is not in kMembers.
        loan->setMember(members.at(row.member));
    }
    aLibrary.commit();

    // 4 members and 6 loans: 10 objects. With two links per loan, 12 links are expected.
    const int objects = static_cast<int>(std::size(kMembers) + std::size(kLoans));
    anAccount.say("committed %zu members and %zu loans", std::size(kMembers), std::size(kLoans));
    const int links = 2 * static_cast<int>(std::size(kLoans));  // an item and a member each
    // A single check, which holds only when both counts match.
    anAccount.check(log.count(EventLog::Added) == objects && log.count(EventLog::Linked) == links,
                    "the listeners heard of %d new objects and %d links (expected %d and %d)",
                    log.count(EventLog::Added), log.count(EventLog::Linked), objects, links);
    log.stopListening(aLibrary);
}

// Tests of flat-file stores that are damaged, incomplete or newer than the
// program, through the engine: each is refused with a message that names
// what is wrong (never read as empty, never taken for a new store, never
// reported as a wrong password), and the attempt changes no file.  A
// refresh that meets such a file raises its error instead of telling the
// listeners that the object is gone.
#include "FieldAccess.h"
#include "LibraryDump.h"
#include "LibraryModel.h"
#include "AnotherProgram.h"
#include "StoreBytes.h"
#include "TempDirectory.h"

#include <drivers/files/FilesDriver.h>
#include <drivers/files/FilesHeaderFormat.h>
#include <drivers/files/FilesJournalFormat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Every file of a directory, by name, with its bytes.
std::map<std::string, std::string> filesOf(const kovtest::TempDirectory& aDirectory) {
    std::map<std::string, std::string> files;
    for (const std::string& name : aDirectory.names()) files[name] = kovtest::readFile(aDirectory.file(name));
    return files;
}

// Replaces a file as a commit of another program does: a new file renamed
// over the old one.
void replaceFile(const std::string& aPath, const std::string& aBytes) {
    kovtest::writeFile(aPath + ".new", aBytes);
    std::filesystem::rename(aPath + ".new", aPath);
}

// The header with one change made to its decoded form.
void changeHeader(const std::string& aPath, const std::function<void(Kov::FilesHeader&)>& aChange) {
    Kov::FilesHeader header;
    std::string error;
    ASSERT_TRUE(Kov::decodeHeader(kovtest::readFile(aPath), header, error)) << error;
    aChange(header);
    replaceFile(aPath, Kov::encodeHeader(header));
}

// Cuts the header back to the end of its entries, leaving what a reader of
// the layout alone reads.
void cutHeaderToItsEntries(const std::string& aPath) {
    const std::string bytes = kovtest::readFile(aPath);
    Kov::FilesHeader header;
    std::string error;
    ASSERT_TRUE(Kov::decodeHeader(bytes, header, error)) << error;
    const std::string layout = kovtest::headerLayout(header);
    ASSERT_EQ(bytes.substr(0, layout.size()), layout);
    kovtest::writeFile(aPath, layout);
}

// Writes a journal of one whole entry (its checksums right) that changes
// nothing in the header, or aHeaderChange, and carries these classes.
void writeJournal(const std::string& aDatabase, std::vector<Kov::FilesJournalClass> aClasses,
                  const std::string& aHeaderChange = "") {
    Kov::FilesJournalEntry entry;
    Kov::FilesHeader header;
    std::string error;
    ASSERT_TRUE(Kov::decodeHeader(kovtest::readFile(aDatabase), header, error)) << error;
    entry.base = header.fileChecksum;
    entry.header = aHeaderChange;
    if (entry.header.empty()) {
        ASSERT_TRUE(Kov::encodeHeaderChange(header, header, entry.header));
    }
    entry.classes = std::move(aClasses);
    std::string bytes;
    ASSERT_TRUE(Kov::encodeJournalEntry(entry, bytes, error)) << error;
    kovtest::writeFile(aDatabase + ".journal", bytes);
}

struct Refusal {
    std::string code;
    std::string message;
};

// Public: the damage table's functions reach the store's files.
class FilesDamagedStoreTest : public ::testing::Test {
public:
    void SetUp() override {
        ::setenv("KOV_FILES_PASSWORD_ITERATIONS", "1000", 1);
        newDirectory();
    }

    // The store's files from now on are in a new, empty directory.
    void newDirectory() {
        myDirectory = std::make_unique<kovtest::TempDirectory>();
        myDatabase = file("database.kov");
    }
    std::string file(const std::string& aName) const { return myDirectory->file(aName); }

    void open(Library& aModel) { aModel.open("kovflsm13", "u1", "pw", myDatabase.c_str(), ""); }

    // A store with a book on loan to a member and a shelf.
    void fill() {
        Library library;
        open(library);
        library.startTransaction();
        Book* book = (Book*)library.getBookClass()->newInstance();
        kovtest::clearFields(book);
        book->setTitle("Dune");
        Member* member = (Member*)library.getMemberClass()->newInstance();
        kovtest::clearFields(member);
        member->setName("Ann");
        Shelf* shelf = (Shelf*)library.getShelfClass()->newInstance();
        kovtest::clearFields(shelf);
        shelf->setLabel("A-1");
        book->setborrower(member);
        book->setshelf(shelf);
        library.commit();
        library.close();
    }

    // Opens the store and reads all of it; the error that stopped it, or
    // no code and what was read.
    Refusal openAndReadAll() {
        Library library;
        try {
            open(library);
            const std::string read = kovtest::dumpLibrary(library);
            library.close();
            return {"", read};
        } catch (const Kov::Exception& e) {
            if (library.isOpen()) library.close();
            return {e.getCode(), static_cast<const char*>(e.getMessage())};
        }
    }

    // openAndReadAll() in a child process, so that an open that blocks
    // cannot stop the tests: what it refused with, or the code "hung" when
    // it had not ended after aPatience seconds (it is killed then).
    Refusal openAndReadAllInAChild(int aPatience) {
        int ends[2];
        if (::pipe(ends) != 0) return {"no pipe", ""};
        const pid_t child = ::fork();
        if (child < 0) return {"no fork", ""};
        if (child == 0) {
            ::close(ends[0]);
            const Refusal refusal = openAndReadAll();
            const std::string said = refusal.code + "\n" + refusal.message;
            const bool written = ::write(ends[1], said.data(), said.size()) ==
                                 static_cast<ssize_t>(said.size());
            ::_exit(written ? 0 : 1);
        }
        ::close(ends[1]);
        int status = 0;
        pid_t ended = 0;
        for (int waited = 0; ended == 0 && waited < aPatience * 100; ++waited) {
            ended = ::waitpid(child, &status, WNOHANG);
            if (ended == 0) ::usleep(10000);
        }
        if (ended == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ::close(ends[0]);
            return {"hung", ""};
        }
        std::string said;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(ends[0], buffer, sizeof buffer)) > 0) said.append(buffer, static_cast<size_t>(n));
        ::close(ends[0]);
        const size_t line = said.find('\n');
        if (line == std::string::npos) return {"no answer", said};
        return {said.substr(0, line), said.substr(line + 1)};
    }

    // The store of fill(), then three commits of another program that
    // renamed the member, still in the journal: it ended without closing.
    void journalThreeCommits() {
        fill();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                Library library;
                open(library);
                Selection members(library.getMemberClass());
                if (!members.next()) ::_exit(1);
                Member* member = (Member*)members.value();
                for (const char* name : {"Anne", "Annie", "Anna"}) {
                    library.startTransaction();
                    member->setName(name);
                    library.commit();
                }
                ::_exit(0);  // no close: the journal stays
            } catch (...) {
                ::_exit(2);
            }
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    std::unique_ptr<kovtest::TempDirectory> myDirectory;
    std::string myDatabase;
};

TEST_F(FilesDamagedStoreTest, EachDamageIsRefusedByNameAndChangesNoFile) {
    struct Case {
        const char* what;
        std::function<void(FilesDamagedStoreTest&)> damage;
        const char* code;
        std::function<std::string(FilesDamagedStoreTest&)> message;  // a part of it
    };
    auto text = [](const char* aText) { return [aText](FilesDamagedStoreTest&) { return std::string(aText); }; };
    auto edit = [](const char* aName, std::function<void(std::string&)> anEdit) {
        return [aName, anEdit](FilesDamagedStoreTest& t) {
            std::string bytes = kovtest::readFile(t.file(aName));
            anEdit(bytes);
            kovtest::writeFile(t.file(aName), bytes);
        };
    };
    const Case cases[] = {
        {"the header is missing beside the class files",
         [](FilesDamagedStoreTest& t) { std::remove(t.myDatabase.c_str()); }, "DBOPENERR",
         [](FilesDamagedStoreTest& t) {
             return "database " + t.myDatabase + " is missing, but its directory holds the files ";
         }},
        {"the header is cut short", edit("database.kov", [](std::string& b) { b.resize(b.size() - 3); }),
         "DBOPENERR", [](FilesDamagedStoreTest& t) { return "database " + t.myDatabase + " is damaged"; }},
        {"the header has bytes after its end", edit("database.kov", [](std::string& b) { b += "xy"; }),
         "DBOPENERR", text("bytes follow the last version entry")},
        {"the user's terminator is lost",
         edit("database.kov", [](std::string& b) { b[b.find('\0')] = 'x'; }), "DBOPENERR",
         text(" is damaged")},
        {"a byte of the header is changed (its next object id)",
         edit("database.kov", [](std::string& b) { b[b.find('\0', 3) + 1] ^= 0x04; }),
         "DBOPENERR",
         [](FilesDamagedStoreTest& t) {
             return "the database " + t.myDatabase +
                    " is damaged (the header does not match its checksum)";
         }},
        // Written so, checksum and all: the "$" between its iteration count
        // and its salt.
        {"the password verifier is garbled",
         [](FilesDamagedStoreTest& t) {
             changeHeader(t.myDatabase, [](Kov::FilesHeader& h) {
                 h.passwordField[h.passwordField.find('$', h.passwordField.find("sha256$") + 7)] = 'x';
             });
         },
         "DBOPENERR",
         text("the password verifier of database")},
        {"the journal is missing beside a header written with one",
         [](FilesDamagedStoreTest& t) { std::remove((t.myDatabase + ".journal").c_str()); },
         "DBOPENERR",
         [](FilesDamagedStoreTest& t) {
             return "the commit journal " + t.myDatabase +
                    ".journal is missing, though the header was written with one";
         }},
        {"the header is cut by its checksum trailer",
         edit("database.kov", [](std::string& b) { b.resize(b.size() - 16); }), "DBOPENERR",
         text("bytes follow the last version entry")},
        // Cut back to the end of its entries, a header of this library's
        // reads as one of another program of the format, which writes no
        // journal and no layout files.
        {"the header is cut back to its entries, beside its journal",
         [](FilesDamagedStoreTest& t) { cutHeaderToItsEntries(t.myDatabase); }, "DBOPENERR",
         [](FilesDamagedStoreTest& t) {
             return "the database " + t.myDatabase +
                    " is damaged (it does not end in its checksum, though this library wrote the " +
                    t.myDatabase + ".journal beside it";
         }},
        {"the header is cut back to its entries, and the journal is gone",
         [](FilesDamagedStoreTest& t) {
             cutHeaderToItsEntries(t.myDatabase);
             std::remove((t.myDatabase + ".journal").c_str());
         },
         "DBOPENERR",
         [](FilesDamagedStoreTest& t) {
             return "the database " + t.myDatabase +
                    " is damaged (it does not end in its checksum, though this library wrote the " +
                    t.file("Author.layout") + " beside it";
         }},
        {"a commit marker is damaged",
         [](FilesDamagedStoreTest& t) { kovtest::writeFile(t.myDatabase + ".commit", "garbage"); },
         "DBOPENERR", text("the commit marker")},
        {"the store records a newer class version",
         [](FilesDamagedStoreTest& t) {
             changeHeader(t.myDatabase, [](Kov::FilesHeader& h) { h.versions["Book_CLASS"] = 2; });
         },
         "DBOPENERR",
         text("The store records version 2 of the class Book, but this program declares version 1")},
        {"a committed class file is missing",
         [](FilesDamagedStoreTest& t) { std::remove(t.file("Member.cls").c_str()); },
         "SELFAIL",
         [](FilesDamagedStoreTest& t) {
             return "the class file " + t.file("Member.cls") +
                    " is missing, although the store has committed objects of the class Member";
         }},
        {"a class file is empty", edit("Shelf.cls", [](std::string& b) { b.clear(); }), "SELFAIL",
         [](FilesDamagedStoreTest& t) { return "the class file " + t.file("Shelf.cls") + " is damaged"; }},
        {"a class file is cut short", edit("Book.cls", [](std::string& b) { b.resize(b.size() - 5); }),
         "SELFAIL",
         [](FilesDamagedStoreTest& t) { return "the class file " + t.file("Book.cls") + " is damaged"; }},
        {"a class file counts more records than it holds",
         edit("Member.cls", [](std::string& b) { b[0] = 100; }), "SELFAIL",
         [](FilesDamagedStoreTest& t) { return "the class file " + t.file("Member.cls") + " is damaged"; }},
        {"a whole journal entry is not one",
         [](FilesDamagedStoreTest& t) {
             kovtest::writeFile(t.myDatabase + ".journal",
                                kovtest::journalEntryAround(1, std::string(40, 'x')));
         },
         "DBOPENERR",
         [](FilesDamagedStoreTest& t) {
             return "the commit journal " + t.myDatabase +
                    ".journal is damaged (the journal entry at byte 0 is not well formed)";
         }},
        {"the header change in the journal is garbled",
         [](FilesDamagedStoreTest& t) { writeJournal(t.myDatabase, {}, "garbage"); }, "DBOPENERR",
         text("(the header change of its entry 1:")},
        {"records in the journal do not read in their class's layout",
         [](FilesDamagedStoreTest& t) { writeJournal(t.myDatabase, {{"Member", "garbage", {}}}); },
         "SELFAIL", text("the records of Member in journal entry 1 are damaged")},
        {"a byte of a field's name in a layout file is changed",
         edit("Member.layout", [](std::string& b) { b[b.find("Name")] = 'N' ^ 0x80; }), "SELFAIL",
         [](FilesDamagedStoreTest& t) {
             return "the layout file " + t.file("Member.layout") +
                    " is damaged (it does not match its checksum)";
         }},
        {"a layout file is garbled", edit("Book.layout", [](std::string& b) { b.resize(b.size() / 2); }),
         "SELFAIL",
         [](FilesDamagedStoreTest& t) { return "the layout file " + t.file("Book.layout") + " is damaged"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        newDirectory();
        fill();
        c.damage(*this);
        const auto damaged = filesOf(*myDirectory);
        const Refusal refusal = openAndReadAll();
        EXPECT_EQ(refusal.code, c.code) << refusal.message;
        EXPECT_NE(refusal.message.find(c.message(*this)), std::string::npos) << refusal.message;
        EXPECT_EQ(filesOf(*myDirectory), damaged);
    }
}

// Every byte of a journal of three commits, changed in turn (three ways):
// each store is refused, naming the journal and where the damaged entry
// begins, and no file changes; none opens with fewer commits than it holds.
TEST_F(FilesDamagedStoreTest, AChangedByteAnywhereInTheJournalIsRefusedNeverReadShort) {
    ASSERT_NO_FATAL_FAILURE(journalThreeCommits());
    const auto store = filesOf(*myDirectory);
    const std::string journal = store.at("database.kov.journal");
    Kov::FilesJournal entries;
    std::string error;
    ASSERT_TRUE(Kov::decodeJournal(journal, entries, error)) << error;
    ASSERT_EQ(entries.entries.size(), 3u);
    ASSERT_EQ(entries.completeLength, journal.size());
    std::vector<size_t> starts;
    size_t start = 0;
    for (const Kov::FilesJournalEntry& entry : entries.entries) {
        starts.push_back(start);
        std::string bytes;
        ASSERT_TRUE(Kov::encodeJournalEntry(entry, bytes, error)) << error;
        start += bytes.size();
    }
    const Refusal whole = openAndReadAll();
    ASSERT_EQ(whole.code, "") << whole.message;
    ASSERT_NE(whole.message.find("Name=Anna"), std::string::npos) << whole.message;

    for (size_t at = 0; at < journal.size(); ++at) {
        for (unsigned char mask : {0x01, 0x40, 0xFF}) {
            SCOPED_TRACE("byte " + std::to_string(at) + " ^ " + std::to_string(mask));
            newDirectory();
            for (const auto& [name, bytes] : store) kovtest::writeFile(file(name), bytes);
            std::string damaged = journal;
            damaged[at] = static_cast<char>(damaged[at] ^ mask);
            kovtest::writeFile(file("database.kov.journal"), damaged);
            const auto before = filesOf(*myDirectory);
            const Refusal found = openAndReadAll();
            if (found.code.empty()) {
                EXPECT_EQ(found.message, whole.message);  // read whole
            } else {
                const size_t entry = *std::prev(std::upper_bound(starts.begin(), starts.end(), at));
                EXPECT_EQ(found.code, "DBOPENERR");
                EXPECT_NE(found.message.find("the commit journal " + file("database.kov.journal") +
                                             " is damaged (the journal entry at byte " +
                                             std::to_string(entry) + " "),
                          std::string::npos)
                    << found.message;
            }
            EXPECT_EQ(filesOf(*myDirectory), before);
        }
    }
}

// Every byte of each class file, changed in turn (three ways): the file no
// longer matches the size and checksum its header records, and the class
// is refused naming it, with no file changed.  So is a class file cut or
// lengthened.
TEST_F(FilesDamagedStoreTest, AChangedByteAnywhereInAClassFileIsRefused) {
    fill();
    const auto store = filesOf(*myDirectory);
    const Refusal whole = openAndReadAll();
    ASSERT_EQ(whole.code, "") << whole.message;
    auto refused = [&](const std::string& aName, const std::string& aDamaged) {
        newDirectory();
        for (const auto& [name, bytes] : store) kovtest::writeFile(file(name), bytes);
        kovtest::writeFile(file(aName), aDamaged);
        const auto before = filesOf(*myDirectory);
        const Refusal found = openAndReadAll();
        EXPECT_EQ(found.code, "SELFAIL") << found.message;
        EXPECT_NE(found.message.find("the class file " + file(aName) +
                                     " is damaged, or is not the one the header was written "
                                     "with (it is "),
                  std::string::npos)
            << found.message;
        EXPECT_EQ(filesOf(*myDirectory), before);
    };
    for (const char* name : {"Book.cls", "Member.cls", "Shelf.cls"}) {
        const std::string bytes = store.at(name);
        for (size_t at = 0; at < bytes.size(); ++at) {
            for (unsigned char mask : {0x01, 0x40, 0xFF}) {
                SCOPED_TRACE(std::string(name) + " byte " + std::to_string(at) + " ^ " +
                             std::to_string(mask));
                std::string damaged = bytes;
                damaged[at] = static_cast<char>(damaged[at] ^ mask);
                refused(name, damaged);
            }
        }
        SCOPED_TRACE(std::string(name) + " cut and lengthened");
        refused(name, bytes.substr(0, bytes.size() - 1));
        refused(name, bytes + std::string(1, '\0'));
    }
}

// A class file another program of the format wrote has no size and
// checksum in the header: it is read as it stands, a changed byte inside
// a value included, and gets them when this library writes it.
TEST_F(FilesDamagedStoreTest, AClassFileWithoutARecordedSumIsReadAsItStands) {
    fill();
    changeHeader(myDatabase, [](Kov::FilesHeader& h) { h.sums.erase("Member"); });
    ASSERT_TRUE(kovtest::rebaseJournal(myDatabase));
    std::string member = kovtest::readFile(file("Member.cls"));
    member[member.find("Ann")] = 'E';
    kovtest::writeFile(file("Member.cls"), member);
    const Refusal read = openAndReadAll();
    ASSERT_EQ(read.code, "") << read.message;
    EXPECT_NE(read.message.find("Name=Enn"), std::string::npos) << read.message;

    Library library;
    open(library);
    Selection members(library.getMemberClass());
    ASSERT_TRUE(members.next());
    library.startTransaction();
    ((Member*)members.value())->setName("Eve");
    library.commit();
    library.close();
    Kov::FilesHeader header;
    std::string error;
    ASSERT_TRUE(Kov::decodeHeader(kovtest::readFile(myDatabase), header, error)) << error;
    EXPECT_EQ(header.sums.at("Member"), Kov::filesFileSum(kovtest::readFile(file("Member.cls"))));
}

// The header and the journal, or either, written back from a copy taken
// before the journal was folded into the class files: the journal's
// entries would go back on top of class files that hold them and later
// commits, and the header names other class files than those there.  Each
// is refused, naming what does not go together, and no file changes.
TEST_F(FilesDamagedStoreTest, AHeaderOrJournalFromBeforeAFoldIsRefused) {
    ASSERT_NO_FATAL_FAILURE(journalThreeCommits());
    const std::string oldHeader = kovtest::readFile(myDatabase);
    const std::string oldJournal = kovtest::readFile(myDatabase + ".journal");
    ASSERT_NE(oldJournal, "");
    {
        // A later commit, then the fold at close.
        Library library;
        open(library);
        Selection members(library.getMemberClass());
        ASSERT_TRUE(members.next());
        library.startTransaction();
        ((Member*)members.value())->setName("Zoe");
        Member* later = (Member*)library.getMemberClass()->newInstance();
        kovtest::clearFields(later);
        later->setName("Later");
        library.commit();
        library.close();
    }
    ASSERT_EQ(kovtest::readFile(myDatabase + ".journal"), "");
    const auto folded = filesOf(*myDirectory);
    const struct {
        const char* what;
        bool header;
        bool journal;
        const char* code;
        std::string message;
    } cases[] = {
        {"both written back", true, true, "SELFAIL",
         "the class file " + file("Member.cls") + " is damaged, or is not the one the header was "
         "written with"},
        {"the journal written back", false, true, "DBOPENERR",
         "the commit journal " + myDatabase + ".journal does not go with the database " +
             myDatabase + ": its entry 1 was written on top of other class files"},
        {"the header written back", true, false, "SELFAIL",
         "the class file " + file("Member.cls") + " is damaged, or is not the one the header was "
         "written with"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [name, bytes] : folded) kovtest::writeFile(file(name), bytes);
        if (c.header) kovtest::writeFile(myDatabase, oldHeader);
        if (c.journal) kovtest::writeFile(myDatabase + ".journal", oldJournal);
        const auto before = filesOf(*myDirectory);
        const Refusal found = openAndReadAll();
        EXPECT_EQ(found.code, c.code) << found.message;
        EXPECT_NE(found.message.find(c.message), std::string::npos) << found.message;
        EXPECT_EQ(filesOf(*myDirectory), before);
    }
}

// A program that read the journal's three commits, when the journal is cut
// back to the end of its first entry under it (which a fresh read cannot
// tell from a shorter journal): it refuses the journal at its next call,
// and at every call after that, whatever the call, and its close folds
// nothing, so that the cut journal stays as the evidence.
TEST_F(FilesDamagedStoreTest, AJournalRefusedByAProgramStaysRefusedAndItsCloseFoldsNothing) {
    ASSERT_NO_FATAL_FAILURE(journalThreeCommits());
    const std::string journalFile = file("database.kov.journal");
    const std::string journal = kovtest::readFile(journalFile);
    Kov::FilesJournal entries;
    std::string error;
    ASSERT_TRUE(Kov::decodeJournal(journal, entries, error)) << error;
    ASSERT_EQ(entries.entries.size(), 3u);
    std::string first;
    ASSERT_TRUE(Kov::encodeJournalEntry(entries.entries[0], first, error)) << error;
    const std::string cut = "the commit journal " + journalFile + " is damaged: it was cut to " +
                            std::to_string(first.size()) +
                            " bytes, while the commits this program read from it take " +
                            std::to_string(journal.size());

    Library library;
    open(library);
    Selection members(library.getMemberClass());
    ASSERT_TRUE(members.next());
    Pointer<Member> member = (Member*)members.value();
    ASSERT_EQ(member->getName(), String("Anna"));
    kovtest::asAnotherProgram(myDatabase, [&] { std::filesystem::resize_file(journalFile, first.size()); });
    const auto afterCut = filesOf(*myDirectory);

    const struct {
        const char* what;
        std::function<void()> call;
    } calls[] = {
        {"a selection", [&] { Selection books(library.getBookClass()); books.next(); }},
        {"the same selection again", [&] { Selection books(library.getBookClass()); books.next(); }},
        {"a refresh", [&] { member->refresh(); }},
        {"a commit", [&] {
             library.startTransaction();
             member->setName("Anya");
             library.commit();
         }},
        {"a new object", [&] {
             library.startTransaction();
             Tag* tag = (Tag*)library.getTagClass()->newInstance();
             if (tag != nullptr) tag->setName("new");
             library.commit();
         }},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            ADD_FAILURE() << "nothing was refused";
        } catch (const Kov::Exception& e) {
            EXPECT_NE(std::string(static_cast<const char*>(e.getMessage())).find(cut), std::string::npos)
                << static_cast<const char*>(e.getMessage());
        }
        if (library.transactionStarted()) library.rollback();
    }
    member = nullptr;
    library.close();
    EXPECT_EQ(filesOf(*myDirectory), afterCut);
}

// A journal that ends in zeros after its last whole entry, as a power loss
// leaves an append whose size reached the disk and whose bytes did not: the
// store reads every commit before them, and the next commit cuts them off
// before it appends.  Zeros followed by anything else are damage: refused,
// naming the byte where the zeros begin, and no file changes.
TEST_F(FilesDamagedStoreTest, AZeroTailIsAnAppendCutShortZerosThenDataAreRefused) {
    ASSERT_NO_FATAL_FAILURE(journalThreeCommits());
    const auto store = filesOf(*myDirectory);
    const std::string journal = store.at("database.kov.journal");
    const Refusal whole = openAndReadAll();
    ASSERT_EQ(whole.code, "") << whole.message;
    const struct {
        const char* what;
        std::string tail;
        const char* refused;  // a part of the message; null: read
    } cases[] = {
        {"one zero", std::string(1, '\0'), nullptr},
        {"zeros, fewer than a head", std::string(19, '\0'), nullptr},
        {"zeros, more than an entry", std::string(300, '\0'), nullptr},
        {"zeros, then a byte", std::string(7, '\0') + "\x01", "is cut off and does not begin like one"},
        {"zeros, then an entry", std::string(40, '\0') + kovtest::journalEntryAround(4, "x"),
         "has a damaged head"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        newDirectory();
        for (const auto& [name, bytes] : store) kovtest::writeFile(file(name), bytes);
        kovtest::writeFile(file("database.kov.journal"), journal + c.tail);
        const auto before = filesOf(*myDirectory);
        const Refusal found = openAndReadAll();
        if (c.refused != nullptr) {
            EXPECT_EQ(found.code, "DBOPENERR");
            EXPECT_NE(found.message.find("the commit journal " + file("database.kov.journal") +
                                         " is damaged (the journal entry at byte " +
                                         std::to_string(journal.size()) + " " + c.refused),
                      std::string::npos)
                << found.message;
            EXPECT_EQ(filesOf(*myDirectory), before);
            continue;
        }
        EXPECT_EQ(found.code, "") << found.message;
        EXPECT_EQ(found.message, whole.message);
        // The next commit cuts the zeros off and appends after the entries.
        Library library;
        open(library);
        Selection members(library.getMemberClass());
        ASSERT_TRUE(members.next());
        library.startTransaction();
        ((Member*)members.value())->setName("Anya");
        library.commit();
        Kov::FilesJournal entries;
        std::string error;
        const std::string after = kovtest::readFile(file("database.kov.journal"));
        ASSERT_TRUE(Kov::decodeJournal(after, entries, error)) << error;
        EXPECT_EQ(entries.entries.size(), 4u);
        EXPECT_EQ(entries.completeLength, after.size());
        EXPECT_EQ(after.substr(0, journal.size()), journal);
        library.close();
        EXPECT_NE(openAndReadAll().message.find("Name=Anya"), std::string::npos);
    }
}

// Object ids are unique in the whole store.  A new object handed the id of
// a stored object, of its class or of another (by a header whose next id is
// below the stored ids, written so with its checksum right as another
// program could write it, or written back with its journal from an older
// copy), fails its commit, naming the id and the class that holds it; the
// stored object is kept.  The refused object leaves the id to it: the
// program that was refused reads the whole store as it is, none of it as
// damage, and a change of the refused object writes nothing.
TEST_F(FilesDamagedStoreTest, AnIDAnyClassHoldsFailsTheCommitNamingThatClass) {
    auto lowerNextID = [](FilesDamagedStoreTest& t) {
        t.fill();  // book 1, member 2, shelf 3
        changeHeader(t.myDatabase, [](Kov::FilesHeader& h) { h.nextObjectID = 1; });
    };
    const struct {
        const char* what;
        std::function<void(FilesDamagedStoreTest&)> make;
        bool newBook;       // a new Book; otherwise a new Member
        const char* taken;  // what the message says of the id
    } cases[] = {
        {"the header's next id is below the stored ids, of the same class", lowerNextID, true,
         "the object id 1 of a new Book is taken: the store holds a Book 1 already"},
        {"the header's next id is below the stored ids, of another class", lowerNextID, false,
         "the object id 1 of a new Member is taken: the store holds a Book 1 already"},
        // The header then records another Shelf.cls than the one there,
        // which is refused when read (AHeaderOrJournalFromBeforeAFoldIsRefused),
        // unless no checksum is recorded for it, as for a class file that
        // another program of the format wrote.
        {"the header and the journal are written back from an older copy, without a checksum "
         "of the class file written since",
         [](FilesDamagedStoreTest& t) {
             auto commitOne = [&t](const std::function<void(Library&)>& aMake) {
                 Library library;
                 t.open(library);
                 library.startTransaction();
                 aMake(library);
                 library.commit();
                 library.close();
             };
             commitOne([](Library& aLibrary) {
                 Book* book = (Book*)aLibrary.getBookClass()->newInstance();
                 kovtest::clearFields(book);
                 book->setTitle("Dune");
             });
             const std::string header = kovtest::readFile(t.myDatabase);
             const std::string journal = kovtest::readFile(t.myDatabase + ".journal");
             commitOne([](Library& aLibrary) {
                 Shelf* shelf = (Shelf*)aLibrary.getShelfClass()->newInstance();
                 kovtest::clearFields(shelf);
                 shelf->setLabel("A-1");
             });
             replaceFile(t.myDatabase, header);
             replaceFile(t.myDatabase + ".journal", journal);
             changeHeader(t.myDatabase, [](Kov::FilesHeader& h) { h.sums.erase("Shelf"); });
             ASSERT_TRUE(kovtest::rebaseJournal(t.myDatabase));
         },
         false, "the object id 2 of a new Member is taken: the store holds a Shelf 2 already"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        newDirectory();
        c.make(*this);
        const Refusal before = openAndReadAll();
        ASSERT_EQ(before.code, "") << before.message;
        Library library;
        open(library);
        library.startTransaction();
        Pointer<Instance> made =
            (c.newBook ? library.getBookClass() : library.getMemberClass())->newInstance();
        kovtest::clearFields(made);
        const unsigned long id = made->getObjectID();
        try {
            library.commit();
            ADD_FAILURE() << "the commit raised nothing";
        } catch (const Kov::Exception& e) {
            EXPECT_EQ(std::string(e.getCode()), "COMFAIL");
            EXPECT_NE(std::string(static_cast<const char*>(e.getMessage())).find(c.taken),
                      std::string::npos)
                << static_cast<const char*>(e.getMessage());
        }
        EXPECT_EQ(made->getObjectID(), 0u);
        EXPECT_EQ(library.get(id), nullptr);
        try {
            EXPECT_EQ(kovtest::dumpLibrary(library), before.message);
        } catch (const Kov::Exception& e) {
            ADD_FAILURE() << "the store read as damage: " << e.what();
        }
        library.startTransaction();
        if (c.newBook) {
            ((Book*)made.getInstance())->setTitle("Refused");
        } else {
            ((Member*)made.getInstance())->setName("Refused");
        }
        EXPECT_NO_THROW(library.commit());
        made = nullptr;
        library.close();
        EXPECT_EQ(openAndReadAll().message, before.message);
    }
}

// An object found under an id that an object of another class holds is
// never handed to the application as the class asked for (which, cast to
// it, would be used as what it is not): the lookup is refused as damage,
// naming the id and both classes.  The test build checks casts
// (UndefinedBehaviorSanitizer), so one that slipped through would be seen.
TEST_F(FilesDamagedStoreTest, ALookupThatMeetsAnIDOfAnotherClassIsRefusedAsDamage) {
    // The header's next id lowered to aNext, and a new object of a class
    // (by its getter) made under it in a transaction left open.
    auto newObjectUnder = [](uint32_t aNext, Kov::Class* (Library::*aClassOf)() const) {
        return [aNext, aClassOf](FilesDamagedStoreTest& t, Library& aLibrary) {
            changeHeader(t.myDatabase, [aNext](Kov::FilesHeader& h) { h.nextObjectID = aNext; });
            t.open(aLibrary);
            aLibrary.startTransaction();
            kovtest::clearFields((aLibrary.*aClassOf)()->newInstance());
        };
    };
    const struct {
        const char* what;
        // Makes the store from fill()'s, and may start a transaction that
        // makes an object in aLibrary.
        std::function<void(FilesDamagedStoreTest&, Library&)> make;
        // Looks the object up; it must raise.
        std::function<void(Library&)> lookUp;
        const char* code;
        std::vector<std::string> message;  // parts of it
    } cases[] = {
        {"a selection meets an id the model caches for a new object of another class",
         newObjectUnder(1, &Library::getMemberClass),
         [](Library& aLibrary) {
             Selection books(aLibrary.getBookClass());
             while (books.next()) ((Book*)books.value())->getTitle();
         },
         "SELFAIL",
         {"FILES DRIVER: the store is damaged: the object id 1 is held by the classes Book and "
          "Member; the selection of Book is refused"}},
        {"a member's partner id is the id the model caches for a new object of another class",
         newObjectUnder(2, &Library::getShelfClass),
         [](Library& aLibrary) {
             Selection books(aLibrary.getBookClass());
             while (books.next()) ((Book*)books.value())->getborrower()->getName();
         },
         "LINKERR",
         {"Object id 2, which the member borrower of Book 1 names, belongs to an object of "
          "class Shelf, not of class Member: the store is damaged"}},
        {"two classes store an object under the same id",
         [](FilesDamagedStoreTest& t, Library& aLibrary) {
             // Two programs handed the same id, as a damaged store would hand
             // it: each adds its object before the other commits.
             Library model;
             model.defineModel();
             std::vector<std::unique_ptr<Instance>> objects;
             auto object = [&](Kov::Class* aClass) {
                 objects.emplace_back(aClass->getDummy());
                 kovtest::clearFields(objects.back().get());
                 objects.back()->setObjectID(50);
                 return objects.back().get();
             };
             Kov::FilesDriver second;
             Kov::FilesDriver first;
             ASSERT_TRUE(second.open("u1", "pw", t.myDatabase.c_str(), ""));
             ASSERT_TRUE(second.add(object(model.getBookClass())));
             ASSERT_TRUE(first.open("u1", "pw", t.myDatabase.c_str(), ""));
             ASSERT_TRUE(first.add(object(model.getMemberClass())));
             ASSERT_TRUE(first.commit());
             ASSERT_TRUE(first.close());
             ASSERT_TRUE(second.commit());
             ASSERT_TRUE(second.close());
             t.open(aLibrary);
         },
         [](Library& aLibrary) { kovtest::dumpLibrary(aLibrary); },
         "SELFAIL",
         {"FILES DRIVER: the store is damaged: the object id 50 is held by the classes ",
          "Book", "Member", " is not used"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        newDirectory();
        fill();
        Library library;
        ASSERT_NO_FATAL_FAILURE(c.make(*this, library));
        try {
            c.lookUp(library);
            ADD_FAILURE() << "the lookup raised nothing";
        } catch (const Kov::Exception& e) {
            EXPECT_EQ(std::string(e.getCode()), c.code);
            for (const std::string& part : c.message) {
                EXPECT_NE(std::string(static_cast<const char*>(e.getMessage())).find(part),
                          std::string::npos)
                    << static_cast<const char*>(e.getMessage());
            }
        }
        if (library.transactionStarted()) library.rollback();
        library.close();
    }
}

// Runs aCommands with /bin/sh in aDirectory, stopping at the first that
// fails; true when all succeed.
bool runInDirectory(const std::string& aDirectory, const std::string& aCommands) {
    std::string quoted;
    for (char each : aCommands) quoted += each == '\'' ? std::string("'\\''") : std::string(1, each);
    const std::string shell = "cd '" + aDirectory + "' && /bin/sh -ec '" + quoted + "'";
    return std::system(shell.c_str()) == 0;
}

// The mends docs/flat-file-store.md gives ("The store was refused: what
// now"), run as it gives them, in the store's directory: each store is
// refused, and opens after its mend with what the mend keeps.
TEST_F(FilesDamagedStoreTest, TheMendsTheDocumentGivesOpenTheStore) {
    const struct {
        const char* what;
        std::function<void(FilesDamagedStoreTest&)> damage;
        const char* refused;   // a part of the message
        std::string commands;  // N stands for the byte the message names
        const char* kept;      // a part of what the store then reads
    } cases[] = {
        {"a damaged journal entry",
         [](FilesDamagedStoreTest& t) {
             t.journalThreeCommits();
             std::string journal = kovtest::readFile(t.myDatabase + ".journal");
             journal[journal.size() - 3] ^= 0x01;  // in the body of the last entry
             kovtest::writeFile(t.myDatabase + ".journal", journal);
         },
         "is damaged (the journal entry at byte ", "truncate -s N database.kov.journal",
         "Name=Annie "},
        {"the journal missing",
         [](FilesDamagedStoreTest& t) {
             t.fill();
             std::remove((t.myDatabase + ".journal").c_str());
         },
         "is missing, though the header was written with one",
         "install -m 600 /dev/null database.kov.journal", "Name=Ann "},
        {"a journal of another time",
         [](FilesDamagedStoreTest& t) {
             t.journalThreeCommits();
             const std::string journal = kovtest::readFile(t.myDatabase + ".journal");
             Library library;
             t.open(library);
             Selection members(library.getMemberClass());
             ASSERT_TRUE(members.next());
             library.startTransaction();
             ((Member*)members.value())->setName("Zoe");
             library.commit();
             library.close();  // folds the journal
             kovtest::writeFile(t.myDatabase + ".journal", journal);
         },
         "does not go with the database", ": > database.kov.journal", "Name=Zoe "},
        {"the header lost its end",
         [](FilesDamagedStoreTest& t) {
             t.fill();
             cutHeaderToItsEntries(t.myDatabase);
         },
         "is damaged (it does not end in its checksum",
         "test ! -s database.kov.journal &&\n"
         "{ cat database.kov; printf '\\0\\0\\0\\0KOVCHECKSUM\\0'; } > database.kov.new &&\n"
         "{ cat database.kov.new; gzip -c < database.kov.new | tail -c8 | head -c4; } > "
         "database.kov.mended &&\n"
         "chmod 600 database.kov.mended && mv database.kov.mended database.kov && rm "
         "database.kov.new\n",
         "Name=Ann "},
        {"a damaged layout file",
         [](FilesDamagedStoreTest& t) {
             t.fill();
             std::string layout = kovtest::readFile(t.file("Member.layout"));
             layout[layout.find("Name")] ^= 0x20;
             kovtest::writeFile(t.file("Member.layout"), layout);
         },
         "the layout file", "rm Member.layout", "Name=Ann "},
        {"a damaged commit marker whose renames were all done",
         [](FilesDamagedStoreTest& t) {
             t.fill();
             kovtest::writeFile(t.myDatabase + ".commit", "garbage");
         },
         "the commit marker", "ls *.kovtmp 2>/dev/null || rm database.kov.commit", "Name=Ann "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        newDirectory();
        ASSERT_NO_FATAL_FAILURE(c.damage(*this));
        const Refusal refusal = openAndReadAll();
        ASSERT_NE(refusal.code, "") << refusal.message;
        ASSERT_NE(refusal.message.find(c.refused), std::string::npos) << refusal.message;
        std::string commands = c.commands;
        if (const size_t n = commands.find(" N "); n != std::string::npos) {
            const size_t at = refusal.message.find("at byte ") + 8;
            commands.replace(n + 1, 1, refusal.message.substr(at, refusal.message.find(' ', at) - at));
        }
        ASSERT_TRUE(runInDirectory(myDirectory->path(), commands)) << commands;
        const Refusal mended = openAndReadAll();
        EXPECT_EQ(mended.code, "") << mended.message;
        EXPECT_NE(mended.message.find(c.kept), std::string::npos) << mended.message;
    }
}

// A class file that is not the one the header records is found again by
// the size and checksum the refusal names, which the document's commands
// print for a candidate file.
TEST_F(FilesDamagedStoreTest, TheRefusalOfAClassFileNamesWhatTheRightOnePrints) {
    fill();
    const std::string right = kovtest::readFile(file("Member.cls"));
    kovtest::writeFile(file("Member.cls"), right.substr(0, right.size() - 1) + "x");
    const Refusal refusal = openAndReadAll();
    ASSERT_EQ(refusal.code, "SELFAIL") << refusal.message;
    const std::string where = ", where ";
    const size_t at = refusal.message.find(where);
    ASSERT_NE(at, std::string::npos) << refusal.message;

    kovtest::writeFile(file("Member.cls"), right);
    ASSERT_TRUE(runInDirectory(myDirectory->path(),
                               "{ stat -c %s Member.cls; gzip -c < Member.cls | tail -c8 | head "
                               "-c4 | od -An -tx4; } > printed"));
    const std::string printed = kovtest::readFile(file("printed"));
    std::remove(file("printed").c_str());
    const size_t line = printed.find('\n');
    const size_t digits = printed.find_first_not_of(' ', line + 1);
    const std::string size = printed.substr(0, line);
    const std::string checksum = printed.substr(digits, printed.find('\n', digits) - digits);
    EXPECT_EQ(refusal.message.substr(at + where.size())
                  .rfind(size + " bytes with the checksum " + checksum + " were written", 0),
              0u)
        << refusal.message << "\nprinted: " << printed;
    EXPECT_EQ(openAndReadAll().code, "");
}

// What a class's listeners hear, one line per event.
class Heard : public Listener {
public:
    void instanceAdded(const InstanceEvent& anEvent) override { note("added", anEvent); }
    void instanceChanged(const InstanceEvent& anEvent) override { note("changed", anEvent); }
    void instanceRemoved(const InstanceEvent& anEvent) override { note("removed", anEvent); }
    std::vector<std::string> lines;

private:
    void note(const char* aWhat, const InstanceEvent& anEvent) {
        lines.push_back(std::string(aWhat) + " " + std::to_string(anEvent.getInstance()->getObjectID()));
    }
};

TEST_F(FilesDamagedStoreTest, ARefreshThatMeetsADamagedClassFileRaisesAndTellsNoRemoval) {
    fill();
    Library library;
    open(library);
    Selection books(library.getBookClass());
    ASSERT_TRUE(books.next());
    Pointer<Book> book = (Book*)books.value();
    Heard heard;
    library.getBookClass()->addListener(&heard);
    // Another program's commit left the class file damaged (it replaced the
    // header and the journal too, as every commit of whole files does).
    const std::string classFile = file("Book.cls");
    kovtest::asAnotherProgram(myDatabase, [&] {
        replaceFile(classFile, kovtest::readFile(classFile).substr(0, 6));
        replaceFile(myDatabase + ".journal", "");
        changeHeader(myDatabase, [](Kov::FilesHeader& h) { ++h.files["Book"]; });
    });
    try {
        book->refresh();
        ADD_FAILURE() << "the refresh raised nothing";
    } catch (const Kov::Exception& e) {
        EXPECT_EQ(std::string(e.getCode()), "REFRFAIL");
        EXPECT_NE(std::string(static_cast<const char*>(e.getMessage())).find(classFile + " is damaged"),
                  std::string::npos)
            << static_cast<const char*>(e.getMessage());
    }
    EXPECT_EQ(heard.lines, std::vector<std::string>{});
    EXPECT_FALSE(book->isRemoved());
    EXPECT_EQ(book->getTitle(), String("Dune"));
    library.getBookClass()->removeListener(&heard);
    book = nullptr;
    library.close();
}

// A FIFO, or a directory, where a file of the store should be is refused by
// its name, at once: opening a FIFO for reading would wait until another
// program opened it for writing, so that anyone who can make a file in the
// store's directory could stop every program that opens the store.  The
// opening runs in a child process, so that an open that waits fails this
// test instead of stopping the suite; the child gets far longer than an
// open takes, and a refusal comes at once.
TEST_F(FilesDamagedStoreTest, AFifoOrADirectoryInAStoreFilesPlaceIsRefusedByNameAtOnce) {
    const struct {
        const char* name;
        bool fifo;  // a directory otherwise
        const char* code;
    } cases[] = {
        {"database.kov", true, "DBOPENERR"},        {"database.kov.journal", true, "DBOPENERR"},
        {"database.kov.commit", true, "DBOPENERR"}, {"Book.cls", true, "SELFAIL"},
        {"Book.layout", true, "SELFAIL"},           {"Book.cls", false, "SELFAIL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.fifo ? " as a FIFO" : " as a directory"));
        newDirectory();
        fill();
        const std::string path = file(c.name);
        std::remove(path.c_str());
        if (c.fifo) {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        } else {
            std::filesystem::create_directory(path);
        }
        const Refusal refusal = openAndReadAllInAChild(20);
        EXPECT_EQ(refusal.code, c.code) << refusal.message;
        EXPECT_NE(refusal.message.find(path + ": it is " + (c.fifo ? "a FIFO" : "a directory") +
                                       ", not a regular file"),
                  std::string::npos)
            << refusal.message;
        // What stands there is left as it is.
        struct stat info;
        ASSERT_EQ(::lstat(path.c_str(), &info), 0);
        EXPECT_EQ(c.fifo ? S_ISFIFO(info.st_mode) : S_ISDIR(info.st_mode), true);
    }
}

}  // namespace

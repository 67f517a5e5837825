// Closing and reopening: the store must give back exactly what was written.
// Before closing, every object is written out as a line of text; after
// reopening (a wrong password first, which the store refuses), the same is
// done with what the store gives, and the two are compared.  On the way,
// associations are followed from a member to her loans, their items and
// their authors, each fetched from the store when it is first asked for.
#include "Chapters.h"
#include "Finders.h"
#include "StoreDump.h"
#include "Text.h"

#include <cstring>

namespace {

std::string authorsOf(Item* anItem) {
    std::string names;
    for (const std::string& name : sortedNames(anItem->getAuthors()))
        names += (names.empty() ? "" : " and ") + name;
    return names.empty() ? "no author" : names;
}

void followAssociations(LendingLibrary& aLibrary, Account& anAccount) {
    Pointer<Member> ann = findMember(aLibrary, "Ann Archer");
    std::vector<std::string> walk;
    // Each step below reads from the store: Ann's loans, each loan's item
    // (a book or a recording; the loan knows only its id), its authors.
    PtrVectorIterator<Loan> loan(ann->getLoans());
    while (loan.next()) {
        Item* item = loan.value()->getItem();
        walk.push_back(printed("%s (%s) by %s, due %s, renewed %d time(s)",
                               nameOf(item).c_str(),
                               static_cast<const char*>(item->getClass()->getName()),
                               authorsOf(item).c_str(),
                               static_cast<const char*>(
                                   loan.value()->getDue().asString("%Y-%m-%d")),
                               loan.value()->getRenewals()));
    }
    std::sort(walk.begin(), walk.end());
    anAccount.checkLines("Ann Archer's loans, followed from her to items and authors", walk,
                         {"Goldberg Variations (Recording) by Johann Sebastian Bach, due "
                          "2024-05-08, renewed 0 time(s)",
                          "The Hobbit (Book) by J. R. R. Tolkien, due 2024-06-12, renewed 1 "
                          "time(s)"});

    Pointer<Author> pratchett = findAuthor(aLibrary, "Terry Pratchett");
    anAccount.checkLines("Terry Pratchett's works, followed from the author",
                         sortedNames(pratchett->getWorks()),
                         {"Good Omens", "Good Omens (radio play)", "Small Gods"});
}

void compare(const StoreDump& aWritten, const StoreDump& aRead, Account& anAccount) {
    int shown = 0;
    for (const auto& [id, line] : aWritten) {
        const auto read = aRead.find(id);
        const std::string readLine = read == aRead.end() ? "(missing)" : read->second;
        if (readLine != line && shown++ < 5) {
            anAccount.say("written: %s", line.c_str());
            anAccount.say("read:    %s", readLine.c_str());
        }
    }
    for (const auto& [id, line] : aRead) {
        if (aWritten.count(id) == 0 && shown++ < 5)
            anAccount.say("read, never written: %s", line.c_str());
    }
    anAccount.check(aRead == aWritten, "%zu objects read back, %zu written, %s", aRead.size(),
                    aWritten.size(), aRead == aWritten ? "all identical" : "not the same");
}

}  // namespace

void reopenAndCompare(LendingLibrary& aLibrary, const StoreLogin& aLogin,
                      Account& anAccount) {
    anAccount.chapter("Closing, reopening and reading back");
    const StoreDump written = dumpStore(aLibrary);
    anAccount.say("%zu objects in the store; the first book, as its handle() reports it:",
                  written.size());
    for (const auto& [id, line] : written) {
        if (line.rfind("Book ", 0) != 0) continue;
        anAccount.say("  %s", line.c_str());
        break;
    }
    aLibrary.close();
    anAccount.check(!aLibrary.isOpen(), "closed");

    try {
        aLibrary.open(aLogin.driver.c_str(), aLogin.user.c_str(), "not the password",
                      aLogin.database().c_str(), "");
        anAccount.check(false, "opened with a wrong password");
        aLibrary.close();
    } catch (const Exception& anError) {
        anAccount.check(std::strcmp(anError.getCode(), "DBOPENERR") == 0 && !aLibrary.isOpen(),
                        "a wrong password is refused with %s: %s", anError.getCode(),
                        anError.getMessage());
    }
    aLibrary.open(aLogin.driver.c_str(), aLogin.user.c_str(), aLogin.password.c_str(),
                  aLogin.database().c_str(), "");
    anAccount.check(aLibrary.isOpen() && !aLibrary.isUndoable(),
                    "reopened; the undo history ended with the close");

    followAssociations(aLibrary, anAccount);
    compare(written, dumpStore(aLibrary), anAccount);
}

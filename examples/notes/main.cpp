// kov-notes: a small application built against Kov from outside its source
// tree, the way an application of one's own is (see CMakeLists.txt).
//
//     kov-notes <directory>        (made when missing; must hold no store)
//
// It writes a notebook with three notes into a new flat-file store in the
// directory through the plug-in kovflsm13, closes the store, opens it again
// in a fresh model and reads the notes back three ways: every note in title
// order, the pinned ones through a selection, and the notebook's notes
// through its association.  It prints what it read and exits with 0 when
// that is exactly what it wrote, 1 otherwise.
//
// The store's password is $KOV_NOTES_PASSWORD, or one made up for the run.
#include "Notes.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

const char* const theUser = "notes";

struct Written {
    const char* title;
    const char* text;
    bool pinned;
};

const Written theNotes[] = {
    {"Shopping", "Bread, apples, coffee", false},
    {"Call the plumber", "Before Friday", true},
    {"Birthdays", "Ana: 12 May; Tom: 3 June", true},
};

std::string password() {
    if (const char* given = std::getenv("KOV_NOTES_PASSWORD")) return given;
    std::random_device random;
    return "run-" + std::to_string(random()) + "-" + std::to_string(random());
}

void write(const std::string& aDatabase, const std::string& aPassword) {
    Notes notes;
    notes.open("kovflsm13", theUser, aPassword.c_str(), aDatabase.c_str(), "");
    notes.startTransaction();
    Notebook* book = static_cast<Notebook*>(notes.getNotebookClass()->newInstance());
    book->setName("Home");
    for (const Written& each : theNotes) {
        Note* note = static_cast<Note*>(notes.getNoteClass()->newInstance());
        note->setTitle(each.title);
        note->setText(each.text);
        note->setPinned(each.pinned);
        note->setWritten(Timestamp(2024, 5, 1, 9, 30, 0));
        note->setnotebook(book);
    }
    notes.commit();
    notes.close();
}

// The titles a selection gives, in its order.
std::vector<std::string> titles(Selection& aSelection) {
    std::vector<std::string> result;
    while (aSelection.next()) {
        const Note* note = static_cast<const Note*>(aSelection.value());
        result.push_back(static_cast<const char*>(note->getTitle()));
    }
    return result;
}

int surprises = 0;

void show(const char* aWhat, const std::vector<std::string>& aTitles,
          const std::vector<std::string>& anExpected) {
    std::printf("%s:\n", aWhat);
    for (const std::string& title : aTitles) std::printf("  %s\n", title.c_str());
    if (aTitles != anExpected) {
        ++surprises;
        std::printf("  <-- not what was written\n");
    }
}

void readBack(const std::string& aDatabase, const std::string& aPassword) {
    Notes notes;
    notes.open("kovflsm13", theUser, aPassword.c_str(), aDatabase.c_str(), "");

    Selection all(notes.getNoteClass());
    all.orderBy(all["Title"], true);
    show("Every note, by title", titles(all), {"Birthdays", "Call the plumber", "Shopping"});

    Selection pinned(notes.getNoteClass());
    pinned.where(pinned["Pinned"] == true);
    pinned.orderBy(pinned["Title"], false);
    show("Pinned, last title first", titles(pinned), {"Call the plumber", "Birthdays"});

    Selection books(notes.getNotebookClass());
    std::vector<std::string> kept;
    while (books.next()) {
        Pointer<Notebook> book = static_cast<Notebook*>(books.value());
        const AssociatedList<Note>& list = book->getnotes();
        for (int i = 0; i < list.size(); ++i) {
            kept.push_back(static_cast<const char*>(list.at(i)->getTitle()));
        }
    }
    show("In the notebook", kept, {"Shopping", "Call the plumber", "Birthdays"});
    notes.close();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <directory for a new store>\n", argv[0]);
        return 2;
    }
    const std::string directory = argv[1];
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "cannot make %s: %s\n", directory.c_str(), std::strerror(errno));
        return 2;
    }
    const std::string database = directory + "/database.kov";
    struct stat existing;
    if (::stat(database.c_str(), &existing) == 0) {
        std::fprintf(stderr, "%s already holds a store: name a new directory\n",
                     directory.c_str());
        return 2;
    }
    std::printf("Kov %s, store %s\n", KOV_VERSION_STRING, database.c_str());

    try {
        const std::string secret = password();
        write(database, secret);
        readBack(database, secret);
    } catch (const std::exception& e) {
        // Kov's errors are std::exceptions too; what() is their full text.
        std::printf("stopped by an error: %s\n", e.what());
        return 1;
    }
    std::printf("%s\n", surprises == 0 ? "Read back as written." : "Some notes differ.");
    return surprises == 0 ? 0 : 1;
}

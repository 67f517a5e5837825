// Chapters.h: the steps of the example, in the order main() runs them.
//
// Each chapter writes its part of the account and checks what it expects;
// between chapters the program holds no objects of its own, so every
// chapter finds what it needs in the store, as a fresh program would.
#ifndef KOV_EXAMPLES_LIBRARY_CHAPTERS_H
#define KOV_EXAMPLES_LIBRARY_CHAPTERS_H

#include "Account.h"
#include "LendingLibrary.h"

#include <string>

// Where and as whom the example keeps its store.
struct StoreLogin {
    std::string driver;
    std::string directory;
    std::string user;
    std::string password;
    std::string database() const { return directory + "/database.kov"; }
};

// The day the example pretends it is, so that the account is the same on
// every run.
Timestamp today();
Timestamp day(int aYear, int aMonth, int aDate);

// Opens a new store and shows the model it holds.
void openStore(LendingLibrary& aLibrary, const StoreLogin& aLogin, Account& anAccount);
// Authors, books and recordings in one transaction; members and loans in a
// second.
void catalogue(LendingLibrary& aLibrary, Account& anAccount);
void enrolMembers(LendingLibrary& aLibrary, Account& anAccount);
// Removing an item that is still on record in a loan: the store refuses.
void refuseRemoval(LendingLibrary& aLibrary, Account& anAccount);
// Selections with conditions and sort orders.
void search(LendingLibrary& aLibrary, Account& anAccount);
// A transaction of returns, renewals, a leaving and a joining member, with
// listeners; then undo and redo of it.
void workTheDesk(LendingLibrary& aLibrary, Account& anAccount);
void undoAndRedo(LendingLibrary& aLibrary, Account& anAccount);
// Closes, reopens and compares what the store gives back with what was
// written; follows associations as they are fetched.
void reopenAndCompare(LendingLibrary& aLibrary, const StoreLogin& aLogin,
                      Account& anAccount);

#endif

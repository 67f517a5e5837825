// Undo and redo of the desk's transaction: each replays the recorded steps
// as a new committed transaction, so the store and the listeners see
// ordinary changes.  The cache is collected first: undo does not rely on
// objects still being in memory but finds them again by class and id.
#include "Chapters.h"
#include "EventLog.h"
#include "Finders.h"

namespace {

// What the desk's transaction changed, as the store gives it now.
struct DeskState {
    bool carolEnrolled;
    std::vector<std::string> carolsTitles;
    std::vector<std::string> erinsTitles;
    int hobbitRenewals;
    // The due date as YYYY-MM-DD, compared as text with the expected dates.
    std::string hobbitDue;
    bool omensReturned;
};

// Reads everything fresh through the finders, so it sees what the store gives after undo or redo.
// Carol and Erin may be absent, leaving their title lists empty; Ann's loan of The Hobbit and
// Bob's loan of Good Omens must be found, since their pointers are used unchecked.
DeskState deskState(LendingLibrary& aLibrary) {
    DeskState state;
    Pointer<Member> carol = findMember(aLibrary, "Carol Carter");
    state.carolEnrolled = carol != nullptr;
    if (carol != nullptr) state.carolsTitles = titlesOnLoanTo(carol);
    Pointer<Member> erin = findMember(aLibrary, "Erin Evans");
    if (erin != nullptr) state.erinsTitles = titlesOnLoanTo(erin);
    Pointer<Loan> hobbit = findLoan(aLibrary, "Ann Archer", "The Hobbit");
    state.hobbitRenewals = hobbit->getRenewals();
    state.hobbitDue = static_cast<const char*>(hobbit->getDue().asString("%Y-%m-%d"));
    state.omensReturned = findLoan(aLibrary, "Bob Baker", "Good Omens")->getReturned();
    return state;
}

void checkBefore(const DeskState& aState, Account& anAccount) {
    // The whole title list is compared, so titlesOnLoanTo must give the titles in this order.
    anAccount.check(aState.carolEnrolled && aState.carolsTitles ==
                        std::vector<std::string>{"A Wizard of Earthsea", "Small Gods"},
                    "Carol is back, with her loans of A Wizard of Earthsea and Small Gods");
    // Also holds when Erin is not found at all, since erinsTitles then stays empty.
    anAccount.check(aState.erinsTitles.empty(), "Erin and her loan are gone");
    anAccount.check(aState.hobbitRenewals == 0 && aState.hobbitDue == "2024-05-29",
                    "Ann's loan of The Hobbit: %d renewals, due %s (expected 0, 2024-05-29)",
                    aState.hobbitRenewals, aState.hobbitDue.c_str());
    anAccount.check(!aState.omensReturned, "Good Omens is out with Bob again");
}

void checkAfter(const DeskState& aState, Account& anAccount) {
    anAccount.check(!aState.carolEnrolled, "Carol has left again");
    anAccount.check(aState.erinsTitles == std::vector<std::string>{"Small Gods"},
                    "Erin is back, with her loan of Small Gods");
    anAccount.check(aState.hobbitRenewals == 1 && aState.hobbitDue == "2024-06-12",
                    "Ann's loan of The Hobbit: %d renewals, due %s (expected 1, 2024-06-12)",
                    aState.hobbitRenewals, aState.hobbitDue.c_str());
    anAccount.check(aState.omensReturned, "Good Omens is returned");
}

}  // namespace

void undoAndRedo(LendingLibrary& aLibrary, Account& anAccount) {
    anAccount.chapter("Undo and redo");
    EventLog desk(anAccount, "desk");
    // Listening starts before the cache is collected and undo runs, so every object the replay
    // adds or removes is counted.
    desk.listenTo(aLibrary);
    aLibrary.garbageCollect();
    anAccount.say("collected the cache, then undo of the desk's transaction:");
    aLibrary.undo();
    // Redo below must give the same two counts swapped, since it replays what undo reverted.
    anAccount.check(desk.count(EventLog::Added) == 3 && desk.count(EventLog::Removed) == 2,
                    "undo brought back %d objects and took away %d (expected 3 and 2)",
                    desk.count(EventLog::Added), desk.count(EventLog::Removed));
    checkBefore(deskState(aLibrary), anAccount);

    // Clears the counts so redo's events are not added to undo's.
    desk.restart();
    aLibrary.garbageCollect();
    anAccount.say("redo:");
    aLibrary.redo();
    anAccount.check(desk.count(EventLog::Added) == 2 && desk.count(EventLog::Removed) == 3,
                    "redo brought back %d objects and took away %d (expected 2 and 3)",
                    desk.count(EventLog::Added), desk.count(EventLog::Removed));
    checkAfter(deskState(aLibrary), anAccount);
    // After redo, the undo history again ends with the desk's transaction.
    anAccount.check(aLibrary.isUndoable() && !aLibrary.isRedoable(),
                    "the desk's transaction can be undone again; nothing is left to redo");
    // Detached before desk, a local, is destroyed at the end of the function.
    desk.stopListening(aLibrary);
}

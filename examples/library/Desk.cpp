// The desk's work on the stored library: a removal the store refuses, and a
// transaction of returns, renewals, a leaving and a joining member, heard
// by a listener on every class and association and by one on a single loan.
#include "Chapters.h"
#include "EventLog.h"
#include "Finders.h"
#include "Text.h"

#include <cstring>

// Marks Tubular Bells removed inside a transaction and expects the commit to throw with the code
// "COMFAIL". It then checks four things: the listeners heard nothing, the item is no longer marked
// removed, a fresh lookup gives back the same object, and its author link is back.
void refuseRemoval(LendingLibrary& aLibrary, Account& anAccount) {
    anAccount.chapter("A removal the store refuses");
    anAccount.say("Tubular Bells is still on record in a (returned) loan, and a loan holds");
    anAccount.say("its item under a restricting rule: the store keeps an item that a loan");
    anAccount.say("refers to.  Removing it anyway:");
    // The log registers with every concrete class and association, so any event the failed commit
    // announced would show in total().
    EventLog log(anAccount, "desk");
    log.listenTo(aLibrary);

    Pointer<Item> bells = findItem(aLibrary, "Tubular Bells");
    aLibrary.startTransaction();
    // remove() only marks the item within the transaction; the store refuses it at commit.
    bells->remove();
    try {
        aLibrary.commit();
        // Reached only when commit() did not throw, so the account records a failed check.
        anAccount.check(false, "the commit went through");
    } catch (const Exception& anError) {
        anAccount.check(std::strcmp(anError.getCode(), "COMFAIL") == 0,
                        "the commit fails with %s: %s", anError.getCode(),
                        anError.getMessage());
    }
    anAccount.check(log.total() == 0, "the listeners heard nothing of the failed commit");
    anAccount.check(!bells->isRemoved(), "rolled back, the item is no longer marked removed");
    // Compares the Pointer from a new lookup with bells, so the store must give back the very
    // object held before the commit.
    anAccount.check(findItem(aLibrary, "Tubular Bells") == bells, "the store still gives it");
    anAccount.check(sortedNames(bells->getAuthors()) == std::vector<std::string>{"Mike Oldfield"},
                    "with its author, whom the removal had unlinked in memory");
    // The log is a local registered with every class and association by its address, so it is
    // unregistered before the function returns.
    log.stopListening(aLibrary);
}

void workTheDesk(LendingLibrary& aLibrary, Account& anAccount) {
    anAccount.chapter("A day at the desk, with listeners");
    anAccount.say("Bob returns Good Omens; Ann renews The Hobbit for two weeks; Carol");
    anAccount.say("leaves the library, and her loans go with her (a loan holds its member");
    anAccount.say("under a cascading rule); Erin joins and borrows Small Gods.  One");
    anAccount.say("transaction; \"desk\" listens to every class and association, \"watch\"");
    anAccount.say("to Ann's loan of The Hobbit alone.");
    EventLog desk(anAccount, "desk");
    desk.listenTo(aLibrary);
    EventLog watch(anAccount, "watch");
    Pointer<Loan> hobbit = findLoan(aLibrary, "Ann Archer", "The Hobbit");
    Pointer<Loan> omens = findLoan(aLibrary, "Bob Baker", "Good Omens");
    Pointer<Member> carol = findMember(aLibrary, "Carol Carter");
    Pointer<Item> smallGods = findItem(aLibrary, "Small Gods");
    // watch is attached to this one loan only, never to a class, so it hears nothing of the other
    // objects changed below.
    hobbit->addListener(&watch);

    aLibrary.startTransaction();
    omens->setReturned(true);
    hobbit->setRenewals(hobbit->getRenewals() + 1);
    // Copies the due date, moves it 14 days on and writes it back through setDue, so the change
    // goes through the setter.
    Timestamp due = hobbit->getDue();
    due.addDays(14);
    hobbit->setDue(due);
    carol->remove();
    Member* erin = static_cast<Member*>(aLibrary.getMemberClass()->newInstance());
    erin->setName("Erin Evans");
    erin->setCardNumber(100005);
    erin->setJoined(today());
    erin->setFines(0);
    erin->setNotes("Joined at the desk.");
    Loan* loan = static_cast<Loan*>(aLibrary.getLoanClass()->newInstance());
    loan->setLent(today());
    Timestamp erinsDue = today();
    erinsDue.addDays(28);
    loan->setDue(erinsDue);
    loan->setReturned(false);
    loan->setRenewals(0);
    loan->setItem(smallGods);
    // Setting both ends links the new loan to Small Gods and to Erin.
    loan->setMember(erin);
    anAccount.say("committing; the listeners hear of each change after the commit:");
    aLibrary.commit();

    // Worked count: added 2 are Erin and her loan; changed 2 are the Good Omens loan and the
    // Hobbit loan, whose three setter calls yield one event; removed 3 are Carol and her two
    // loans, A Wizard of Earthsea and Small Gods. Linked and unlinked events are not checked.
    anAccount.check(desk.count(EventLog::Added) == 2 && desk.count(EventLog::Changed) == 2 &&
                        desk.count(EventLog::Removed) == 3,
                    "desk heard %d added, %d changed, %d removed (expected 2, 2, 3)",
                    desk.count(EventLog::Added), desk.count(EventLog::Changed),
                    desk.count(EventLog::Removed));
    // Renewals and due were both set on the Hobbit loan, yet watch must hear exactly one change.
    anAccount.check(watch.total() == 1 && watch.count(EventLog::Changed) == 1,
                    "watch heard of the one change to its loan");
    // Both logs are locals, so each is detached from everything it listens to before they go out
    // of scope.
    hobbit->removeListener(&watch);
    desk.stopListening(aLibrary);
}

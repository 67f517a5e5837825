// EventLog.h: a listener that writes the library's events into the account.
//
// The engine tells listeners about a change only after the commit that
// stored it succeeded, one event per queued action, in queue order.  A
// listener on a class hears about instances of that very class only, not of
// its subclasses, so listenTo() registers the log with every concrete class
// of the model (an abstract class never has instances of its own) and with
// every association.  A log can also watch single objects.
//
// The log counts the events it heard by kind, so the example can check what
// a transaction announced; quiet, it counts without printing.
#ifndef KOV_EXAMPLES_LIBRARY_EVENT_LOG_H
#define KOV_EXAMPLES_LIBRARY_EVENT_LOG_H

#include "Account.h"

#include <db/lib.h>

class EventLog : public Listener {
public:
    enum Kind { Added, Changed, Removed, Linked, Unlinked, Kinds };

    EventLog(Account& anAccount, const char* aTag) : myAccount(anAccount), myTag(aTag) {}

    // Registers with every concrete class and every association of aModel.
    void listenTo(Model& aModel);
    void stopListening(Model& aModel);

    void setQuiet(bool aQuiet) { myQuiet = aQuiet; }
    // Forgets the counts.
    void restart();
    int count(Kind aKind) const { return myCounts[aKind]; }
    int total() const;

    void instanceAdded(const InstanceEvent& anEvent) override;
    void instanceChanged(const InstanceEvent& anEvent) override;
    void instanceRemoved(const InstanceEvent& anEvent) override;
    void associationAdded(const AssociationEvent& anEvent) override;
    void associationRemoved(const AssociationEvent& anEvent) override;

private:
    // Every class of aModel that can have instances.
    static PtrList<Class> concreteClasses(Model& aModel);
    void registerWith(Model& aModel, bool aListen);
    void note(Kind aKind, const InstanceEvent& anEvent);
    void note(Kind aKind, const AssociationEvent& anEvent);

    Account& myAccount;
    const char* myTag;
    bool myQuiet = false;
    int myCounts[Kinds] = {};
};

#endif

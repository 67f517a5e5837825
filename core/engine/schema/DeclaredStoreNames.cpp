// DeclaredStoreNames.cpp: a model's declarations as the stores name them.
#include "core/engine/schema/DeclaredStoreNames.h"

#include <db/Association.h>
#include <db/Class.h>
#include <db/TypedHandler.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Kov {

namespace {

// The attributes and one-ends a class reports, in order; the two fields
// every class has are the stores' own columns.
class MemberCollector : public TypedHandler<MemberCollector> {
public:
    // The owner goes into every member, so that describe() can later tell a member inherited from
    // another class from the table's own.
    explicit MemberCollector(const String& anOwner) : myOwner(anOwner) {}

    template <class T>
    void onAttribute(const String& aName, T&) {
        // The stores' own two columns are left out here because addClassTable adds KovObjectID and
        // KovVersion to every class table itself.
        if (aName == "KovObjectID" || aName == "KovVersion") return;
        // An empty association marks the member as an attribute; addClassTable tests that
        // emptiness to give it a plain column named after the attribute.
        myMembers.push_back({aName, String(), "the attribute \"" + aName + "\"", myOwner});
    }
    void onOneAssociated(const String& anAssociation, const String& aRole, OneAssociatedInstance*,
                         Association::ConsistencyRule) {
        // A one-end keeps its association's name, which turns it into a role_association column
        // and an index of the class table.
        myMembers.push_back({aRole, anAssociation,
                             "the association end \"" + aRole + "\" of the association \"" +
                                 anAssociation + "\"",
                             myOwner});
    }

    // Public, so that declaredStoreDesign can copy the members once aReport has walked the object.
    std::vector<StoreNames::Member> myMembers;

private:
    String myOwner;
};

// Sums the indices declared along the superclass chain, since a table holds its inherited indices
// too: a class declaring 2 under a superclass declaring 1 counts 3, named Class1 to Class3 by
// StoreNames::declaredIndex.
int declaredIndicesOf(Class* aClass) {
    int count = 0;
    for (Class* each = aClass; each != nullptr; each = each->getSuperClass()) {
        count += each->getIndices().size();
    }
    return count;
}

bool holdsMany(Association* anAssociation, const String& aRole) {
    return anAssociation->getPluralityFor(aRole) == Association::Many;
}

}  // namespace

StoreNames::Design declaredStoreDesign(
    const String& aModel, const ValPtrHashtable<String, Class>& someClasses,
    const ValPtrHashtable<String, Association>& someAssociations,
    const std::function<void(Class* aClass, Handler& aHandler)>& aReport) {
    std::vector<Class*> classes;
    ValPtrHashtableIterator<String, Class> eachClass(someClasses);
    while (eachClass.next()) classes.push_back(eachClass.value());
    // The hashtable's order is not fixed, so the classes are sorted by name text to give the same
    // names, and the same first refusal, on every run.
    std::sort(classes.begin(), classes.end(), [](Class* a, Class* b) {
        return std::string(a->getName()) < std::string(b->getName());
    });
    StoreNames::Design design;
    design.records = true;
    design.model = aModel;
    for (Class* klass : classes) {
        StoreNames::Class stored;
        stored.name = klass->getName();
        stored.concrete = !klass->isAbstract();
        stored.hasSubclasses = klass->getSubClasses().size() > 0;
        stored.declaredIndices = declaredIndicesOf(klass);
        MemberCollector members(stored.name);
        // aReport drives the handler over a fresh object of the class; the members keep the order
        // in which it reports them.
        aReport(klass, members);
        stored.members = members.myMembers;
        design.classes.push_back(stored);
    }
    std::vector<Association*> associations;
    ValPtrHashtableIterator<String, Association> eachAssociation(someAssociations);
    while (eachAssociation.next()) associations.push_back(eachAssociation.value());
    std::sort(associations.begin(), associations.end(), [](Association* a, Association* b) {
        return std::string(a->getName()) < std::string(b->getName());
    });
    for (Association* association : associations) {
        // An incomplete association gets no link table.
        if (!association->isComplete()) continue;
        const String& one = association->getOneRole();
        const String& other = association->getOtherRole();
        // Only an association with many on both ends gets a link table; an end that holds one is a
        // column of its class, through onOneAssociated.
        if (!holdsMany(association, one) || !holdsMany(association, other)) continue;
        design.linkTables.push_back(
            {association->getName(),
             {{one, association->getOneClass()->getName()},
              {other, association->getOtherClass()->getName()}}});
    }
    return design;
}

StoreNames::Design upgradedStoreDesign(const StoreNames::Design& aDesign,
                                       const std::function<bool(const String&)>& isRebuilt) {
    // Records and model name are kept, because the header says an upgrade makes the model's and
    // every class's records anew.
    StoreNames::Design upgraded;
    upgraded.records = aDesign.records;
    upgraded.model = aDesign.model;
    upgraded.classes = aDesign.classes;
    for (StoreNames::Class& klass : upgraded.classes) {
        // A class that is not rebuilt loses its table's names but keeps hasSubclasses and members,
        // so its view and its members as view columns are still held to the limits.
        if (!isRebuilt(klass.name)) klass.concrete = false;
    }
    for (const StoreNames::LinkTable& link : aDesign.linkTables) {
        // A link table is rebuilt when either end's class is.
        if (isRebuilt(link.ends[0].holder) || isRebuilt(link.ends[1].holder)) {
            upgraded.linkTables.push_back(link);
        }
    }
    return upgraded;
}

// Reports the first name the store refuses, in the order StoreNames::names lists them, and counts
// the rest.
String storeNameProblem(const StoreNames::Design& aDesign, int aStore) {
    String first;
    int more = 0;
    for (const StoreNames::Name& name : StoreNames::names(aDesign)) {
        const String problem = StoreNames::limitProblem(name, aStore);
        if (problem.size() == 0) continue;
        if (first.size() == 0) {
            first = problem;
        } else {
            ++more;
        }
    }
    if (more == 0) return first;
    // With three names refused, this gives the first problem followed by "2 more names would not
    // fit either."
    return first + " " + String(more) + (more == 1 ? " more name" : " more names") +
           " would not fit either.";
}

}  // namespace Kov

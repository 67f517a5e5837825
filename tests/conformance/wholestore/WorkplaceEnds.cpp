// WorkplaceEnds.cpp: the Workplace model as data, and access to its
// objects by end and by attribute name.
#include "WorkplaceEnds.h"

#include <db/TypedHandler.h>

#include <stdexcept>

namespace wholestore {

using namespace workplace;

namespace {

// Finds the member an object reports for one end.
class MemberFinder : public Kov::MemberOnlyHandler<MemberFinder> {
public:
    // Instance::handle calls the member callbacks; the finder keeps the matching member and leaves
    // one and many null when nothing matches. It holds anEnd by reference, so the End must outlive
    // it.
    explicit MemberFinder(const End& anEnd) : myEnd(anEnd) {}

    void onOneAssociated(const String& anAssociation, const String& aRole,
                         OneAssociatedInstance* aMember, Association::ConsistencyRule) {
        // The consistency rule plays no part in the match.
        if (matches(anAssociation, aRole)) one = aMember;
    }
    void onManyAssociated(const String& anAssociation, const String& aRole,
                          ManyAssociatedInstances* aMember) {
        if (matches(anAssociation, aRole)) many = aMember;
    }

    OneAssociatedInstance* one = nullptr;
    ManyAssociatedInstances* many = nullptr;

private:
    // Compares the engine's String with std::string through its const char* conversion.
    bool matches(const String& anAssociation, const String& aRole) const {
        return myEnd.association == static_cast<const char*>(anAssociation) &&
               myEnd.role == static_cast<const char*>(aRole);
    }

    const End& myEnd;
};

// Reads the two attributes every class reports.
class ValueReader : public Kov::TypedHandler<ValueReader> {
public:
    // Catches attributes of every other type and ignores them; for String and long the exact
    // non-template overloads below win.
    template <class T>
    void onAttribute(const String&, T&) {}
    void onAttribute(const String& aName, String& aValue) {
        // Only "Note" and "Score" are read; for a class without them the defaults, empty and 0,
        // are returned.
        if (std::string(aName) == "Note") note = static_cast<const char*>(aValue);
    }
    void onAttribute(const String& aName, long& aValue) {
        if (std::string(aName) == "Score") score = aValue;
    }

    std::string note;
    long score = 0;
};

// Casts only when the object's class name equals aClassName and gives null otherwise, so of the
// five setter lines below only the one for the object's own class acts.
template <class T>
T* as(Instance* anObject, const char* aClassName) {
    if (nameOfClass(anObject) != aClassName) return nullptr;
    return static_cast<T*>(anObject);
}

}  // namespace

const std::vector<std::string>& workplaceClasses() {
    static const std::vector<std::string> theClasses = {"Person", "Desk", "Shelf", "Book", "Tag"};
    return theClasses;
}

Class* classNamed(Workplace& aModel, const std::string& aName) {
    if (aName == "Person") return aModel.getPersonClass();
    if (aName == "Desk") return aModel.getDeskClass();
    if (aName == "Shelf") return aModel.getShelfClass();
    if (aName == "Book") return aModel.getBookClass();
    if (aName == "Tag") return aModel.getTagClass();
    // Any name outside the five throws invalid_argument.
    throw std::invalid_argument("no class " + aName);
}

const std::vector<std::string>& workplaceAssociations() {
    static const std::vector<std::string> theAssociations = {"Seating", "Holding", "Lending",
                                                             "Tagging"};
    return theAssociations;
}

const std::vector<End>& workplaceEnds() {
    // Each row: holder class, association, role, whether it is a one-end, partner class, partner
    // role. Seating is one-to-one, Holding and Lending are one-to-many, Tagging is many-to-many.
    static const std::vector<End> theEnds = {
        {"Person", "Seating", "desk", true, "Desk", "occupant"},
        {"Desk", "Seating", "occupant", true, "Person", "desk"},
        {"Book", "Holding", "shelf", true, "Shelf", "books"},
        {"Shelf", "Holding", "books", false, "Book", "shelf"},
        {"Book", "Lending", "reader", true, "Person", "loans"},
        {"Person", "Lending", "loans", false, "Book", "reader"},
        {"Book", "Tagging", "tags", false, "Tag", "books"},
        {"Tag", "Tagging", "books", false, "Book", "tags"},
    };
    return theEnds;
}

// Pointers into the static table, valid for the rest of the program; "Book" gives shelf, reader
// and tags, and an unknown name gives none.
std::vector<const End*> endsOf(const std::string& aClassName) {
    std::vector<const End*> ends;
    for (const End& end : workplaceEnds()) {
        if (end.className == aClassName) ends.push_back(&end);
    }
    return ends;
}

// The first row that matches; Desk with Holding gives null.
const End* endOf(const std::string& aClassName, const std::string& anAssociation) {
    for (const End& end : workplaceEnds()) {
        if (end.className == aClassName && end.association == anAssociation) return &end;
    }
    return nullptr;
}

const End& partnerOf(const End& anEnd) {
    // E.g. Book's Holding.shelf leads to endOf("Shelf", "Holding"), which is Shelf's books.
    const End* partner = endOf(anEnd.partnerClass, anEnd.association);
    if (partner == nullptr) throw std::logic_error("no partner end of " + anEnd.key());
    return *partner;
}

// Each call walks all of the object's members; an end of the other plurality leaves this null.
OneAssociatedInstance* oneMember(Instance* anObject, const End& anEnd) {
    MemberFinder finder(anEnd);
    anObject->handle(&finder);
    return finder.one;
}

ManyAssociatedInstances* manyMember(Instance* anObject, const End& anEnd) {
    MemberFinder finder(anEnd);
    anObject->handle(&finder);
    return finder.many;
}

// Each call walks every attribute; noteOf and scoreOf together walk them twice.
std::string noteOf(Instance* anObject) {
    ValueReader reader;
    anObject->handle(&reader);
    return reader.note;
}

long scoreOf(Instance* anObject) {
    ValueReader reader;
    anObject->handle(&reader);
    return reader.score;
}

void setNote(Instance* anObject, const std::string& aNote) {
    // Converted once and passed to whichever setter applies.
    const String note(aNote.c_str());
    if (auto* o = as<Person>(anObject, "Person")) o->setNote(note);
    if (auto* o = as<Desk>(anObject, "Desk")) o->setNote(note);
    if (auto* o = as<Shelf>(anObject, "Shelf")) o->setNote(note);
    if (auto* o = as<Book>(anObject, "Book")) o->setNote(note);
    if (auto* o = as<Tag>(anObject, "Tag")) o->setNote(note);
}

void setScore(Instance* anObject, long aScore) {
    if (auto* o = as<Person>(anObject, "Person")) o->setScore(aScore);
    if (auto* o = as<Desk>(anObject, "Desk")) o->setScore(aScore);
    if (auto* o = as<Shelf>(anObject, "Shelf")) o->setScore(aScore);
    if (auto* o = as<Book>(anObject, "Book")) o->setScore(aScore);
    if (auto* o = as<Tag>(anObject, "Tag")) o->setScore(aScore);
}

std::string nameOfClass(Instance* anObject) {
    return static_cast<const char*>(anObject->getClass()->getName());
}

// E.g. "Book 12".
std::string nameOf(Instance* anObject) {
    return nameOfClass(anObject) + " " + std::to_string(anObject->getObjectID());
}

}  // namespace wholestore

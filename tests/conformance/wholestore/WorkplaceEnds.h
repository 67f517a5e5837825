// WorkplaceEnds.h: the Workplace model (../WorkplaceModel.h) described as
// data, so that code can walk every class and every association end alike:
// read and write an object's values, find its members by end, and name the
// end a partner holds the link at.
//
// No association of the model links a class with itself, so an end is
// found from its class and its association alone.
//
// Thread-safety: the tables are constant; the functions on objects are used
// on the thread that owns their model.
#ifndef KOV_TESTS_CONFORMANCE_WHOLESTORE_WORKPLACE_ENDS_H
#define KOV_TESTS_CONFORMANCE_WHOLESTORE_WORKPLACE_ENDS_H

#include "tests/conformance/WorkplaceModel.h"

#include <string>
#include <vector>

namespace wholestore {

using workplace::Workplace;

// The classes, in the order their stores are read.
const std::vector<std::string>& workplaceClasses();
Class* classNamed(Workplace& aModel, const std::string& aName);

struct End {
    std::string className;
    std::string association;
    std::string role;
    bool one;
    std::string partnerClass;
    std::string partnerRole;

    // "Association.role", the key of the end in a StoreAccount.
    std::string key() const { return association + "." + role; }
};

// The associations, each once.
const std::vector<std::string>& workplaceAssociations();
// Every end, the two of each association next to each other.
const std::vector<End>& workplaceEnds();
// The ends of one class.
std::vector<const End*> endsOf(const std::string& aClassName);
// The end that aClassName holds of anAssociation; null when it holds none.
const End* endOf(const std::string& aClassName, const std::string& anAssociation);
// The end at the other side of anEnd's association.
const End& partnerOf(const End& anEnd);

// The member through which anObject holds anEnd (null when anObject's
// class does not hold it, or it is of the other plurality).
OneAssociatedInstance* oneMember(Instance* anObject, const End& anEnd);
ManyAssociatedInstances* manyMember(Instance* anObject, const End& anEnd);

// The two attributes every class has.
std::string noteOf(Instance* anObject);
long scoreOf(Instance* anObject);
// Through the class's generated setters, so the change is queued.
void setNote(Instance* anObject, const std::string& aNote);
void setScore(Instance* anObject, long aScore);

// "Book" and "Book 12".
std::string nameOfClass(Instance* anObject);
std::string nameOf(Instance* anObject);

}  // namespace wholestore

#endif

// SqlGetHandler.cpp: one column read per reported field.
//
// The statement reads whole numbers as int and unsigned int (the 32-bit
// values this store keeps); long and unsigned long fields take them over.
#include <drivers/sqlsupport/SqlGetHandler.h>

#include <db/AssociationMembers.h>
#include <db/Instance.h>

namespace Kov {

SqlGetHandler::SqlGetHandler(SQLStatement& aStatement)
    : myStatement(aStatement), myStore(true) {}

SqlGetHandler::~SqlGetHandler() = default;

void SqlGetHandler::setStatement(SQLStatement& aStatement) { myStatement = aStatement; }

void SqlGetHandler::onAttribute(const String& aName, unsigned long& aValue) {
    if (aName == "KovObjectID") return;
    unsigned int value = static_cast<unsigned int>(aValue);
    read(value);
    if (myStore) aValue = value;
}

void SqlGetHandler::onAttribute(const String&, long& aValue) {
    int value = static_cast<int>(aValue);
    read(value);
    if (myStore) aValue = value;
}

void SqlGetHandler::onOneAssociated(const String&, const String&,
                                    OneAssociatedInstance* aMember,
                                    Association::ConsistencyRule) {
    unsigned int partner = static_cast<unsigned int>(aMember->getObjectID());
    read(partner);
    if (myStore) aMember->setObjectID(partner);
}

void SqlGetHandler::readInto(Instance* anInstance, bool aStore) {
    myStore = aStore;
    try {
        anInstance->handle(this);
    } catch (...) {
        myStore = true;
        throw;
    }
    myStore = true;
}

}  // namespace Kov

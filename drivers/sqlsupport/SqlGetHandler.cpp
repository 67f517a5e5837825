// SqlGetHandler.cpp: one column read per reported field.
//
// The statement reads whole numbers as int and unsigned int (the 32-bit
// values this store keeps); long and unsigned long fields take them over.
#include <drivers/sqlsupport/SqlGetHandler.h>

#include <db/AssociationMembers.h>

namespace Kov {

SqlGetHandler::SqlGetHandler(SQLStatement& aStatement)
    : myStatement(aStatement), myStore(true) {}

SqlGetHandler::~SqlGetHandler() = default;

void SqlGetHandler::setStatement(SQLStatement& aStatement) { myStatement = aStatement; }

template <class T>
void SqlGetHandler::read(T& aField) {
    if (myStore) {
        myStatement.get(aField);
    } else {
        T scratch{};
        myStatement.get(scratch);
    }
}

void SqlGetHandler::handleULong(const String& aName, unsigned long& aValue) {
    if (aName == "KovObjectID") return;
    unsigned int value = static_cast<unsigned int>(aValue);
    read(value);
    if (myStore) aValue = value;
}

void SqlGetHandler::handleLong(const String&, long& aValue) {
    int value = static_cast<int>(aValue);
    read(value);
    if (myStore) aValue = value;
}

// A NULL text column reads as "" and a NULL binary column as an empty
// Blob: the statement's reads see to both.
void SqlGetHandler::handleString(const String&, String& aValue, int) { read(aValue); }

void SqlGetHandler::handleInt(const String&, int& aValue) { read(aValue); }

void SqlGetHandler::handleUInt(const String&, unsigned int& aValue) { read(aValue); }

void SqlGetHandler::handleBool(const String&, bool& aValue) { read(aValue); }

void SqlGetHandler::handleFloat(const String&, float& aValue) { read(aValue); }

void SqlGetHandler::handleDouble(const String&, double& aValue) { read(aValue); }

void SqlGetHandler::handleTimestamp(const String&, Timestamp& aValue) { read(aValue); }

void SqlGetHandler::handleBlob(const String&, Blob& aValue) { read(aValue); }

void SqlGetHandler::handleOneAssociated(const String&, const String&,
                                        OneAssociatedInstance* aMember,
                                        Association::ConsistencyRule) {
    unsigned int partner = static_cast<unsigned int>(aMember->getObjectID());
    read(partner);
    if (myStore) aMember->setObjectID(partner);
}

void SqlGetHandler::handleManyAssociated(const String&, const String&,
                                         ManyAssociatedInstances*) {}

}  // namespace Kov

// OraValueHandlers.cpp: the writes and reads per member type.
#include <drivers/oracle/OraStream.h>
#include <drivers/oracle/OraValueHandlers.h>

#include <db/AssociationMembers.h>
#include <db/Timestamp.h>

#include <string>

namespace Kov {

namespace {

// Both handlers use this one format, so a Timestamp written by OraSetHandler parses back in
// OraGetHandler: day, month and full year joined by dashes, then the time.
const char* const kTimestampFormat = "%d-%m-%Y %H:%M:%S";

// A limit of 0 (none) or one above 2000 means a LOB; 2000 itself still goes as plain text, and
// 2001 binds a CLOB.
bool isLobLength(int aMaxLength) { return aMaxLength == 0 || aMaxLength > 2000; }

}  // namespace

OraSetHandler::OraSetHandler(OraStream* aStream) : OraLobHandler(aStream) {}

void OraSetHandler::onAttribute(const String&, bool& aValue) {
    *myStream << static_cast<short>(aValue ? 1 : 0);
}

void OraSetHandler::onString(const String&, String& aValue, int aMaxLength) {
    // Plain text must be shorter than the declared char size of its variable, or the stream
    // throws.
    if (!isLobLength(aMaxLength)) {
        *myStream << static_cast<const char*>(aValue);
        return;
    }
    // Only the LobStream is bound now; the text is written later, in writeLobs, once the call has
    // handed back its locator.
    bindLob<OraClobParam>(aValue);
}

void OraSetHandler::onAttribute(const String&, Timestamp& aValue) {
    *myStream << static_cast<const char*>(aValue.asString(kTimestampFormat));
}

void OraSetHandler::onOneAssociated(const String&, const String&,
                                    OneAssociatedInstance* aMember,
                                    Association::ConsistencyRule) {
    *myStream << aMember->getObjectID();
}

void OraSetHandler::writeLobs() {
    // moveLobs empties the list before writing, so calling writeLobs again writes nothing twice.
    moveLobs([](OraLobParam& aParam) { aParam.write(); });
}

OraGetHandler::OraGetHandler(OraStream* aStream) : OraLobHandler(aStream), myAssign(true) {}

void OraGetHandler::onAttribute(const String& aName, unsigned long& aValue) {
    // The id is skipped without reading a value, so the next value in the stream goes to the
    // following member.
    if (aName == "KovObjectID") return;
    read(aValue);
}

void OraGetHandler::onAttribute(const String&, bool& aValue) {
    short value = 0;
    *myStream >> value;
    // Any nonzero short reads as true, not only 1.
    if (myAssign) aValue = value != 0;
}

void OraGetHandler::onString(const String&, String& aValue, int aMaxLength) {
    if (isLobLength(aMaxLength)) {
        // The LobStream is attached to the row's LOB now; its content reaches aValue only in
        // readLobs.
        bindLob<OraClobParam>(aValue);
        return;
    }
    std::string text;
    *myStream >> text;
    if (myAssign) aValue = text.c_str();
}

void OraGetHandler::onAttribute(const String&, Timestamp& aValue) {
    std::string text;
    *myStream >> text;
    // The text is parsed only when assigning, so a row read with setAssign(false) never parses its
    // timestamp and raises nothing for a bad one.
    if (myAssign) aValue.parseString(text.c_str(), kTimestampFormat);
}

void OraGetHandler::onOneAssociated(const String&, const String&,
                                    OneAssociatedInstance* aMember,
                                    Association::ConsistencyRule) {
    unsigned long id = 0;
    *myStream >> id;
    // A NULL link reads as 0, so assigning sets the object id to 0.
    if (myAssign) aMember->setObjectID(id);
}

void OraGetHandler::readLobs() {
    // The lambda reads myAssign when readLobs runs, not when each LOB was bound.
    moveLobs([this](OraLobParam& aParam) { aParam.read(myAssign); });
}

}  // namespace Kov

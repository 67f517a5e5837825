// OraCmdHandler.cpp: one named parameter per reported member.
#include <drivers/oracle/OraCmdHandler.h>
#include <drivers/oracle/OraNames.h>

#include <db/Class.h>

namespace Kov {

OraCmdHandler::OraCmdHandler(Class* aClass, const String& anOperation)
    : myFinished(false), myOperation(anOperation), myRefresh(anOperation == "refresh") {
    if (!isOraIdentifier(aClass->getName())) {
        myRefusal = std::string("The class name \"") +
                    static_cast<const char*>(aClass->getName()) + "\" is not an SQL identifier";
    }
    myStatement = "BEGIN ";
    if (anOperation != "add") myStatement += ":r<int,out> := ";
    myStatement += aClass->getName() + "_pkg." + anOperation + "(";
}

void OraCmdHandler::append(const String& aBase, const char* aType, bool anOutput) {
    if (!isOraIdentifier(aBase)) {
        if (myRefusal.empty()) {
            myRefusal = std::string("The attribute name \"") + static_cast<const char*>(aBase) +
                        "\" is not an SQL identifier";
        }
        return;
    }
    myStatement += aBase + "_p => :" + aBase + "_v<" + aType + (anOutput ? ",out>, " : ",in>, ");
}

void OraCmdHandler::handleULong(const String& aName, unsigned long&) {
    append(aName, "unsigned", myRefresh && aName != "KovObjectID");
}
void OraCmdHandler::handleLong(const String& aName, long&) { append(aName, "long", myRefresh); }
void OraCmdHandler::handleInt(const String& aName, int&) { append(aName, "int", myRefresh); }
void OraCmdHandler::handleUInt(const String& aName, unsigned int&) {
    append(aName, "unsigned", myRefresh);
}
void OraCmdHandler::handleBool(const String& aName, bool&) { append(aName, "short", myRefresh); }
void OraCmdHandler::handleFloat(const String& aName, float&) { append(aName, "float", myRefresh); }
void OraCmdHandler::handleDouble(const String& aName, double&) {
    append(aName, "double", myRefresh);
}
void OraCmdHandler::handleTimestamp(const String& aName, Timestamp&) {
    append(aName, "char[21]", myRefresh);
}
void OraCmdHandler::handleBlob(const String& aName, Blob&) { append(aName, "blob", myRefresh); }

void OraCmdHandler::handleString(const String& aName, String&, int aMaxLength) {
    if (aMaxLength == 0 || aMaxLength > 2000) {
        append(aName, "clob", myRefresh);
        return;
    }
    append(aName, "char[" + String(aMaxLength + 1) + "]", myRefresh);
}

void OraCmdHandler::handleOneAssociated(const String& anAssociation, const String& aRole,
                                        OneAssociatedInstance*, Association::ConsistencyRule) {
    append(aRole + "_" + anAssociation, "unsigned", myRefresh);
}

void OraCmdHandler::handleManyAssociated(const String&, const String&, ManyAssociatedInstances*) {}

String OraCmdHandler::getStatement() {
    if (!myFinished) {
        myStatement = myStatement.replaceLast(", ", "); END;");
        myFinished = true;
    }
    return myStatement;
}

}  // namespace Kov

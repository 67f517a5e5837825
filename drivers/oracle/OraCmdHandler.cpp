// OraCmdHandler.cpp: one named parameter per reported member.
#include <drivers/oracle/OraCmdHandler.h>
#include <drivers/oracle/OraNames.h>
#include <drivers/oracle/OraReservedWords.h>

#include <db/Class.h>
#include <db/StoreNames.h>

namespace Kov {

// Builds an anonymous PL/SQL block calling the class package's operation. An invalid class name is
// recorded as the refusal, and the text is still built.
OraCmdHandler::OraCmdHandler(Class* aClass, const String& anOperation)
    : myFinished(false), myOperation(anOperation), myRefresh(anOperation == "refresh") {
    if (!isOraIdentifier(aClass->getName())) {
        myRefusal = std::string("The class name \"") +
                    static_cast<const char*>(aClass->getName()) + "\" is not an SQL identifier";
    }
    myStatement = "BEGIN ";
    // Every operation other than add returns an integer through the output variable r.
    if (anOperation != "add") myStatement += ":r<int,out> := ";
    myStatement +=
        oraReservedWords().written(StoreNames::package(aClass->getName())) + "." + anOperation + "(";
}

// A member whose name is not an identifier is left out, and only the first such name becomes the
// refusal. Each parameter ends in ", ", which getStatement closes.
void OraCmdHandler::append(const String& aBase, const char* aType, bool anOutput) {
    if (!isOraIdentifier(aBase)) {
        if (myRefusal.empty()) {
            myRefusal = std::string("The attribute name \"") + static_cast<const char*>(aBase) +
                        "\" is not an SQL identifier";
        }
        return;
    }
    // The bind variable's name is the statement stream's, never SQL's.
    myStatement += oraReservedWords().written(StoreNames::parameter(aBase)) + " => :" + aBase +
                   "_v<" + aType + (anOutput ? ",out>, " : ",in>, ");
}

void OraCmdHandler::onString(const String& aName, String&, int aMaxLength) {
    // Strings of length 0 or longer than 2000 bind as clob; others bind as a char buffer one byte
    // longer than the limit, so 30 gives char[31].
    if (aMaxLength == 0 || aMaxLength > 2000) {
        // For refresh, each parameter is an output.
        append(aName, "clob", myRefresh);
        return;
    }
    append(aName, "char[" + String(aMaxLength + 1) + "]", myRefresh);
}

void OraCmdHandler::onOneAssociated(const String& anAssociation, const String& aRole,
                                    OneAssociatedInstance*, Association::ConsistencyRule) {
    append(StoreNames::oneLinkColumn(aRole, anAssociation), "unsigned", myRefresh);
}

String OraCmdHandler::getStatement() {
    if (!myFinished) {
        // myFinished keeps the closing from being applied twice.
        myStatement = myStatement.replaceLast(", ", "); END;");
        myFinished = true;
    }
    return myStatement;
}

}  // namespace Kov

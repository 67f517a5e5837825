// MsqlIDManager.cpp: object ids from kov_getobjectid.
#include <drivers/sqlserver/MsqlIDManager.h>

namespace Kov {

MsqlIDManager::MsqlIDManager(SQLEnvironment* anEnvironment) : SQLConnection(anEnvironment) {}

void MsqlIDManager::open(const String& aHost, const String& aDatabase, const String& aUser,
                         const String& aPassword) {
    connect(aHost, aDatabase, aUser, aPassword, true);
}

void MsqlIDManager::close() { disconnect(); }

unsigned long MsqlIDManager::newObjectID() {
    // The ODBC call escape lets the driver pass the procedure to the server as its own call; the
    // procedure takes no arguments.
    SQLStatement statement = execute("{ CALL kov_getobjectid }");
    unsigned int id = 0;
    // Only the first column of the first row is read, into an unsigned int that is widened on
    // return.
    if (statement.fetch()) statement.get(id);
    return id;
}

}  // namespace Kov

// MsxsIDManager.cpp: raise, read and commit, on the id connection.
#include <drivers/access/MsxsIDManager.h>

namespace Kov {

MsxsIDManager::MsxsIDManager(SQLEnvironment* anEnvironment) : myConnection(anEnvironment) {}

MsxsIDManager::~MsxsIDManager() {
    try {
        close();
    } catch (...) {
        // The handler has seen the report; the connection goes all the same.
    }
}

void MsxsIDManager::open(const char* aFile, const char* aUser, const char* aPassword) {
    // Autocommit off: the raise and the read are one transaction.
    myConnection.connect(nullptr, aFile, aUser, aPassword, false);
    mySelectStatement = myConnection.prepare("SELECT id FROM kovobjectid");
    myIncrementStatement = myConnection.prepare("UPDATE kovobjectid SET id = id + 1");
}

void MsxsIDManager::close() {
    myIncrementStatement.reset();
    mySelectStatement.reset();
    myConnection.disconnect();
}

unsigned long MsxsIDManager::newObjectID() {
    unsigned int raised = 0;
    bool found = false;
    try {
        myIncrementStatement.execute();
        myIncrementStatement.close(false);
        mySelectStatement.execute();
        if (mySelectStatement.fetch()) {
            mySelectStatement.get(raised);
            found = true;
        }
        mySelectStatement.close(false);
        myConnection.commit();
    } catch (...) {
        try {
            mySelectStatement.close(false);
            myConnection.rollback();
        } catch (...) {
            // The first failure is the one to report.
        }
        throw;
    }
    // The counter held the id to hand out; it now holds the next one.
    return found && raised > 1 ? raised - 1 : 0;
}

}  // namespace Kov

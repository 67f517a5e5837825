// SqlUpgradeLock.cpp: the texts of the SQL stores' upgrade lock.
#include <drivers/sqlsupport/SqlUpgradeLock.h>

#include <string>

namespace Kov {

String sqlUpgradeLockName(const String& aModelName) { return "kov upgrade " + aModelName; }

// A program that stopped half-way leaves its lock to the store, which
// frees it with the program's session: the records of that upgrade then
// let the next program finish it.
String sqlUpgradeBusyText(const String& aModelName, int aWaitSeconds) {
    return "another program is upgrading the store of the model " + aModelName +
           " and did not finish within " + String(aWaitSeconds) +
           " seconds; nothing was changed: open the store again once that program has "
           "finished (should it stop half-way, the next program to open the store finishes "
           "the upgrade)";
}

String sqlUpgradeLockFailure(const String& aModelName, const String& aCause) {
    std::string cause = static_cast<const char*>(aCause);
    while (!cause.empty() && (cause.back() == '\n' || cause.back() == '\r' || cause.back() == ' ')) {
        cause.pop_back();
    }
    for (char& c : cause) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return "the lock that keeps a second upgrade of the model " + aModelName +
           " out of the store could not be taken: " + String(cause.c_str()) +
           "; nothing was changed";
}

}  // namespace Kov

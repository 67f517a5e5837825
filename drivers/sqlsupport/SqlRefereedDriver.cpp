// SqlRefereedDriver.cpp: the links of a commit, handed to the referee.
#include <drivers/sqlsupport/SqlRefereedDriver.h>

namespace Kov {

bool SqlRefereedDriver::add(Instance* a, const String& aRole, Instance* b, const String& bRole,
                            Association* anAssociation, bool aWritten) {
    return changeLink(true, SqlLink{a, aRole, b, bRole, anAssociation}, aWritten);
}

bool SqlRefereedDriver::remove(Instance* a, const String& aRole, Instance* b,
                               const String& bRole, Association* anAssociation, bool aWritten) {
    return changeLink(false, SqlLink{a, aRole, b, bRole, anAssociation}, aWritten);
}

// Both add and remove build the same SqlLink from their arguments and differ only in aMaking. The
// referee's answer reaches the caller through judged, which returns false when the referee fills a
// refusal or throws a failure.
bool SqlRefereedDriver::changeLink(bool aMaking, const SqlLink& aLink, bool aWritten) {
    return judged([&](SqlRefusal& aRefusal) {
        return myReferee.changeLink(aMaking, aLink, aWritten, aRefusal);
    });
}

}  // namespace Kov

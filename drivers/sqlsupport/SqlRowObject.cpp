// SqlRowObject.cpp: the refusal of a row whose id an object of another
// class holds in the cache.
#include <drivers/sqlsupport/SqlRowObject.h>

namespace Kov {

String sqlCachedClassRefusal(Class* aClass, unsigned long anID, const Instance& aCached) {
    Class* holder = aCached.getClass();
    if (holder == aClass || holder->getName() == aClass->getName()) return String();
    return "The store is damaged: the object id " + String(anID) + " is held by the classes " +
           aClass->getName() + " and " + holder->getName() + "; the selection of " +
           aClass->getName() + " is refused";
}

}  // namespace Kov

// SqlLinkRefusals.cpp: the refusal texts of links and removals.
#include <drivers/sqlsupport/SqlLinkRefusals.h>

#include <db/Association.h>
#include <db/Class.h>
#include <db/Instance.h>

namespace Kov {

namespace {

// Every refusal text ends with this. Its leading period closes the text's last sentence.
const char* const theEnd = ". The transaction will be aborted";

// The verb that the link refusals use for aMaking.
String madeOrTakenBack(bool aMaking) { return aMaking ? "made" : "taken back"; }

}  // namespace

// Class name, then id: "Desk 12".
String sqlNamed(Instance* anObject) {
    return anObject->getClass()->getName() + " " + String(anObject->getObjectID());
}

// Both objects are named, each with the role it holds the link under in parentheses.
String sqlNamed(const SqlLink& aLink) {
    return "the link " + aLink.association->getName() + " of " + sqlNamed(aLink.a) + " (" +
           aLink.aRole + ") and " + sqlNamed(aLink.b) + " (" + aLink.bRole + ")";
}

// Used where a row count of zero cannot tell a changed row from a removed one.
String sqlChangedLinkRefusal(Instance* anObject, const SqlLink& aLink, bool aMaking) {
    return "Someone else has changed or removed " + sqlNamed(anObject) +
           " since you have read it, so " + sqlNamed(aLink) + " can not be " +
           madeOrTakenBack(aMaking) + theEnd;
}

// The same text without "changed", for an object known to be no longer stored.
String sqlGoneLinkRefusal(Instance* anObject, const SqlLink& aLink, bool aMaking) {
    return "Someone else has removed " + sqlNamed(anObject) + " since you have read it, so " +
           sqlNamed(aLink) + " can not be " + madeOrTakenBack(aMaking) + theEnd;
}

String sqlUnsettledLinkRefusal(Instance* anObject, const String& aRole, unsigned long anotherID,
                               const SqlLink& aLink, bool aMaking) {
    // A zero id reads as "nobody", any other as "object 7". Only the id is known here, so no class
    // name is given.
    return "This commit has left " + sqlNamed(anObject) + " (" + aRole + ") holding " +
           (anotherID == 0 ? String("nobody") : "object " + String(anotherID)) + " already, so " +
           sqlNamed(aLink) + " can not be " + madeOrTakenBack(aMaking) + theEnd;
}

String sqlOvertakenLinkRefusal(const SqlLink& aLink, bool aMaking) {
    return "Someone else has " + String(aMaking ? "made " : "taken back ") + sqlNamed(aLink) +
           " since you have read its objects" + theEnd;
}

// The first literal is wrapped in String so that adding theEnd joins texts instead of adding two
// char pointers.
String sqlRestrictedRefusal() {
    return String("There are still associated objects stored, that restrict the removal of this "
                  "object") +
           theEnd;
}

// Unlike the link texts, this one tells the user to refresh the object before theEnd closes it.
String sqlLinkedSinceRefusal(Instance* anObject, const String& aPartnerClass,
                             unsigned long aPartnerID, const String& anAssociation,
                             const String& aRole) {
    return "Someone else has linked " + sqlNamed(anObject) + " to " + aPartnerClass + " " +
           String(aPartnerID) + " (" + anAssociation + ", its " + aRole +
           ") since you have read it, so it can not be removed; refresh it and try again" +
           theEnd;
}

}  // namespace Kov

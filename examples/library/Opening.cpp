// Opening the store, and what the model declares: its classes with their
// place in the hierarchy and their indices, and the associations that
// formed from the members the classes report.
#include "Chapters.h"
#include "Text.h"

namespace {

// Only Association::One prints "one"; any other plurality prints "many".
const char* plurality(Association* anAssociation, const String& aRole) {
    return anAssociation->getPluralityFor(aRole) == Association::One ? "one" : "many";
}

// Builds one line per class: name, an abstract mark, the superclass if any, then each index. E.g.
// a unique index on Isbn appends "; index on Isbn (unique)".
void showClass(Class* aClass, Account& anAccount) {
    std::string text = static_cast<const char*>(aClass->getName());
    if (aClass->isAbstract()) text += " (abstract)";
    if (aClass->getSuperClass() != nullptr)
        text += printed(", a kind of %s",
                        static_cast<const char*>(aClass->getSuperClass()->getName()));
    // Indices appear in the class's list order, which for LendingLibrary is the order defineModel
    // added them.
    ValListIterator<Index> index(aClass->getIndices());
    while (index.next()) {
        text += printed("; index on %s%s", static_cast<const char*>(index.value().getFields()),
                        index.value().isUnique() ? " (unique)" : "");
    }
    anAccount.say("class %s", text.c_str());
}

// Prints both ends as class.role with plurality; any rule other than Cascading is shown as
// "restricted".
void showAssociation(Association* anAssociation, Account& anAccount) {
    const String& one = anAssociation->getOneRole();
    const String& other = anAssociation->getOtherRole();
    anAccount.say("association %s: %s.%s (%s) - %s.%s (%s), %s",
                  static_cast<const char*>(anAssociation->getName()),
                  static_cast<const char*>(anAssociation->getOneClass()->getName()),
                  static_cast<const char*>(one), plurality(anAssociation, one),
                  static_cast<const char*>(anAssociation->getOtherClass()->getName()),
                  static_cast<const char*>(other), plurality(anAssociation, other),
                  anAssociation->getConsistencyRule() == Association::Cascading ? "cascading"
                                                                                : "restricted");
}

}  // namespace

// Opens with the login's driver, user, password and database, passing an empty last argument; the
// check records whether isOpen() holds afterwards.
void openStore(LendingLibrary& aLibrary, const StoreLogin& aLogin, Account& anAccount) {
    anAccount.chapter("Opening a new flat-file store");
    anAccount.say("directory: %s", aLogin.directory.c_str());
    aLibrary.open(aLogin.driver.c_str(), aLogin.user.c_str(), aLogin.password.c_str(),
                  aLogin.database().c_str(), "");
    anAccount.check(aLibrary.isOpen(), "opened %s as %s on the driver %s",
                    aLogin.database().c_str(), aLogin.user.c_str(), aLogin.driver.c_str());
    // A fixed list of classes in a fixed order, starting with the abstract Item, so the account
    // reads the same on every run.
    for (Class* aClass : {aLibrary.getItemClass(), aLibrary.getBookClass(),
                          aLibrary.getRecordingClass(), aLibrary.getAuthorClass(),
                          aLibrary.getMemberClass(), aLibrary.getLoanClass()}) {
        showClass(aClass, anAccount);
    }
    // The three associations are looked up by name.
    for (const char* name : {"Authorship", "Lending", "Borrowing"}) {
        showAssociation(aLibrary.getAssociation(name), anAccount);
    }
}

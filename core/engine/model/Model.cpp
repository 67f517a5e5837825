// Model.cpp: the model as the register of what it declares: its name and
// version, and its classes and associations by name.  The folders below
// the model ask these through the home it hands down (ModelHome.h).  The
// rest of Model: construction, declaring and the cache in ModelLifetime.cpp,
// opening and closing in ModelOpening.cpp, transactions, objects and links
// in ModelTransactions.cpp.
//
// The model folder (core/engine/model/) is the top layer: the whole of
// Model and the home it hands to its classes.  It may include and call
// every other folder of the engine, and no folder includes or calls it.
#include <db/Model.h>

#include <db/Association.h>

namespace Kov {

void Model::addAssociation(Association* anAssociation) {
    myThreadCheck.doit();
    Association* replaced = myAssociations.set(anAssociation->getName(), anAssociation);
    if (replaced != nullptr && replaced != anAssociation) myRetiredAssociations.add(replaced);
}

void Model::setVersion(int aVersion) { myVersion = aVersion; }
int Model::getVersion() const { return myVersion; }
const String& Model::getName() const { return myName; }
Class* Model::getClass(const String& aName) const { return myClasses.get(aName); }

Association* Model::getAssociation(const String& aName) const {
    return myAssociations.get(aName);
}

const ValPtrHashtable<String, Class>& Model::getClasses() const { return myClasses; }

const ValPtrHashtable<String, Association>& Model::getAssociations() const {
    return myAssociations;
}

}  // namespace Kov

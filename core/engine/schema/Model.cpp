// Model.cpp: the model as the register of what it declares: its name and
// version, and its classes and associations by name.  Every folder of the
// engine asks a model these; the rest of Model is in the model folder
// (construction, declaring, the cache, opening and closing) and in
// transactions/ (transactions, objects and links).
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

// MainFrameLists.cpp: the three lists of the main frame: showing a model,
// following the selection, and the item operations the listener calls.
//
// Each item carries the stored object it shows as its item data.  The
// lists keep their items sorted by label, so items are found by their data.
#include <zelkor/gui/MainFrame.h>

#include <zelkor/gui/ErrorBoxes.h>
#include <zelkor/gui/ListIcons.h>
#include <zelkor/gui/ModelListCtrl.h>
#include <zelkor/gui/SortedList.h>
#include <zelkor/gui/Text.h>
#include <zelkor/model/DesignLabels.h>
#include <zelkor/model/Members.h>

using namespace zelkor;

namespace {

// Scans every item and compares its data with the instance's address. Returns -1 when the instance
// is not listed. The search goes by data rather than by index because sorted insertion moves the
// indices.
long findItem(const wxListCtrl* aList, Instance* anInstance) {
  for (long item = 0; item < aList->GetItemCount(); ++item) {
    if (aList->GetItemData(item) == reinterpret_cast<wxUIntPtr>(anInstance)) return item;
  }
  return -1;
}

// The instance's address becomes the item data, and insertSorted places the item at its label's
// place.
void insertItem(wxListCtrl* aList, const String& aLabel, int anIcon, Instance* anInstance) {
  insertSorted(aList, toWx(aLabel), anIcon, reinterpret_cast<wxUIntPtr>(anInstance));
}

int classIcon(ZKClass* aClass) {
  return aClass->getAbstract() ? ListIcons::AbstractClassIcon : ListIcons::ClassIcon;
}

// The icon follows the partner end's multiplicity, as partnerIsMany reports it.
int endIcon(ZKRole* aRole) {
  return partnerIsMany(aRole) ? ListIcons::ManyEndIcon : ListIcons::OneEndIcon;
}

// Turns item data back into a T pointer. This is only right for the list whose items were inserted
// with T objects.
template <class T>
T* itemObject(const wxListCtrl* aList, long anItem) {
  return reinterpret_cast<T*>(aList->GetItemData(anItem));
}

}  // namespace

// Clears all three lists and the whole selection before the new model is shown. A null model
// leaves the frame empty under the plain title.
void MainFrame::showModel(ZKModel* aModel) {
  ZKModel* previous = myModel;
  myModel = aModel;
  // The old model stops reporting to the frame. When the same model is shown again, it is not
  // removed first.
  if (previous != nullptr && previous != aModel) previous->removeListener(&myListener);
  myClassList->DeleteAllItems();
  emptyDetailLists();
  myClass = nullptr;
  myAttribute = nullptr;
  myRole = nullptr;
  if (aModel == nullptr) {
    SetTitle("Kov Zelkor");
    return;
  }
  aModel->addListener(&myListener);
  SetTitle("Kov Zelkor - [" + toWx(aModel->getName()) + "]");
  fillClassList();
}

void MainFrame::refreshModel(ZKModel* aModel) {
  // Rebuilds unless the same model is shown and the title still carries its name. Example: after a
  // rename from "Shop" to "Store", the title "Kov Zelkor - [Shop]" no longer matches, so showModel
  // runs.
  if (aModel == myModel && GetTitle() == "Kov Zelkor - [" + toWx(aModel->getName()) + "]") return;
  showModel(aModel);
}

// Needs myModel to be set. showModel calls it only after that check.
void MainFrame::fillClassList() {
  for (ZKClass* klass : elementsOf(myModel->getClasses())) {
    insertItem(myClassList, classLabel(klass), classIcon(klass), klass);
  }
}

void MainFrame::emptyDetailLists() {
  myAttributeList->DeleteAllItems();
  myAssociationList->DeleteAllItems();
}

long MainFrame::findClassItem(Instance* anInstance) const {
  return findItem(myClassList, anInstance);
}

long MainFrame::findAttributeItem(Instance* anInstance) const {
  return findItem(myAttributeList, anInstance);
}

long MainFrame::findAssociationItem(Instance* anInstance) const {
  return findItem(myAssociationList, anInstance);
}

// --- Selection ---------------------------------------------------------

void MainFrame::onClassSelected(wxListEvent& anEvent) {
  // The detail lists and the old detail selection are cleared before the new class is taken. If
  // the store fails, a box is shown and the lists keep whatever was filled before the error.
  emptyDetailLists();
  myAttribute = nullptr;
  myRole = nullptr;
  ZKClass* klass = itemObject<ZKClass>(myClassList, anEvent.GetIndex());
  myClass = klass;
  myActiveList = ClassListId;
  showingErrors(this, "Connection Error:", [&] { fillClassDetails(klass); });
}

void MainFrame::fillClassDetails(ZKClass* aClass) {
  for (ZKAttribute* attribute : elementsOf(aClass->getAttributes())) {
    insertItem(myAttributeList, attributeLabel(attribute), ListIcons::AttributeIcon, attribute);
  }
  for (ZKRole* role : elementsOf(aClass->getRoles())) {
    insertItem(myAssociationList, associationLabel(role), endIcon(role), role);
  }
}

void MainFrame::onAttributeSelected(wxListEvent& anEvent) {
  myAttribute = itemObject<ZKAttribute>(myAttributeList, anEvent.GetIndex());
  myActiveList = AttributeListId;
}

void MainFrame::onAssociationSelected(wxListEvent& anEvent) {
  myRole = itemObject<ZKRole>(myAssociationList, anEvent.GetIndex());
  myActiveList = AssociationListId;
}

// A toolkit may report the new selection before the old one's end: only
// the deselection of the class still selected empties the lists.
void MainFrame::onClassDeselected(wxListEvent& anEvent) {
  if (itemObject<ZKClass>(myClassList, anEvent.GetIndex()) != myClass) return;
  myClass = nullptr;
  myAttribute = nullptr;
  myRole = nullptr;
  emptyDetailLists();
}

void MainFrame::onAttributeDeselected(wxListEvent& anEvent) {
  // Clears the selected attribute only when the item being deselected is that attribute, for the
  // same reason as with classes.
  if (itemObject<ZKAttribute>(myAttributeList, anEvent.GetIndex()) == myAttribute) {
    myAttribute = nullptr;
  }
}

void MainFrame::onAssociationDeselected(wxListEvent& anEvent) {
  if (itemObject<ZKRole>(myAssociationList, anEvent.GetIndex()) == myRole) myRole = nullptr;
}

// --- What the listener does ----------------------------------------------

void MainFrame::addClassItem(ZKClass* aClass) {
  // Changes to classes of another model are ignored, and a class that is already listed is not
  // added a second time.
  if (myModel == nullptr || aClass->getModel() != myModel) return;
  if (findClassItem(aClass) != -1) return;
  insertItem(myClassList, classLabel(aClass), classIcon(aClass), aClass);
}

// Only attributes of the selected class are shown. Without a selected class nothing is added.
void MainFrame::addAttributeItem(ZKAttribute* anAttribute) {
  if (myClass == nullptr || anAttribute->getOwner() != myClass) return;
  if (findAttributeItem(anAttribute) != -1) return;
  insertItem(myAttributeList, attributeLabel(anAttribute), ListIcons::AttributeIcon,
             anAttribute);
}

void MainFrame::addAssociationItem(ZKRole* aRole) {
  if (myClass == nullptr || aRole->getOwner() != myClass) return;
  if (findAssociationItem(aRole) != -1) return;
  insertItem(myAssociationList, associationLabel(aRole), endIcon(aRole), aRole);
}

// Passing false in the recursion means only the direct subclasses are relabelled, not their own
// subclasses.
void MainFrame::refreshClassItem(ZKClass* aClass, bool aWithSubclasses) {
  long item = findClassItem(aClass);
  if (item == -1) return;
  relabel(myClassList, item, toWx(classLabel(aClass)), classIcon(aClass));
  if (!aWithSubclasses) return;
  for (ZKClass* sub : elementsOf(aClass->getSubClasses())) refreshClassItem(sub, false);
}

void MainFrame::refreshAttributeItem(ZKAttribute* anAttribute) {
  long item = findAttributeItem(anAttribute);
  if (item != -1) relabel(myAttributeList, item, toWx(attributeLabel(anAttribute)));
}

void MainFrame::refreshAssociationItem(ZKRole* aRole) {
  long item = findAssociationItem(aRole);
  if (item != -1) relabel(myAssociationList, item, toWx(associationLabel(aRole)), endIcon(aRole));
}

// An instance that is not listed is ignored. Otherwise the item goes and the selected class is
// cleared.
void MainFrame::removeClassItem(Instance* aClass) {
  long item = findClassItem(aClass);
  if (item == -1) return;
  myClassList->DeleteItem(item);
  myClass = nullptr;
}

void MainFrame::removeAttributeItem(Instance* anAttribute) {
  long item = findAttributeItem(anAttribute);
  if (item == -1) return;
  myAttributeList->DeleteItem(item);
  myAttribute = nullptr;
}

void MainFrame::removeAssociationItem(Instance* aRole) {
  long item = findAssociationItem(aRole);
  if (item == -1) return;
  myAssociationList->DeleteItem(item);
  myRole = nullptr;
}

/*
 * A persistent notebook with a name (handled with length 40) and the many end of the "Keeping"
 * association to Note. setName calls change() only when the value differs, and getnotes calls
 * get() on the list before returning it.
 */
#ifndef _NOTEBOOK_H_
#define _NOTEBOOK_H_

#include <db/lib.h>

class Note;

class Notebook : public Instance
{
private:
  String myName;
  AssociatedList<Note> mynotes;
public:
  Notebook(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Notebook,aClass);
  }

  void setName(const String& aVal) {
    if (myName != aVal) {
      change();
      myName = aVal;
    }
  }

  const String& getName() const {
    return myName;
  }

  void addnotes(Note* i) {
    add(mynotes,(Instance*)i);
  }

  void removenotes(Note* i) {
    remove(mynotes,(Instance*)i);
  }

  const AssociatedList<Note>& getnotes() {
    get(mynotes);
    return mynotes;
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Name",myName,40);
    h->handleManyAssociated("Keeping","notes",&mynotes);
  }
};

#endif

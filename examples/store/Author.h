/*
 * A persistent author with a name, a birth year and the many end of the "Wrote" association to
 * Book. Each setter calls change() and assigns only when the new value differs, so writing an
 * equal value leaves the object unmarked. handle() passes each field to a Handler under its stored
 * name, and getbooks calls get() on the list before returning it.
 */
#ifndef _AUTHOR_H_
#define _AUTHOR_H_

#include <db/lib.h>

class Book;

class Author : public Instance
{
private:
  String myName;
  int myBorn;
  AssociatedList<Book> mybooks;
public:
  Author(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Author,aClass);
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

  void setBorn(const int& aVal) {
    if (myBorn != aVal) {
      change();
      myBorn = aVal;
    }
  }

  const int& getBorn() const {
    return myBorn;
  }

  void addbooks(Book* i) {
    add(mybooks,(Instance*)i);
  }

  void removebooks(Book* i) {
    remove(mybooks,(Instance*)i);
  }

  const AssociatedList<Book>& getbooks() {
    get(mybooks);
    return mybooks;
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Name",myName,40);
    h->handleInt("Born",myBorn);
    h->handleManyAssociated("Wrote","books",&mybooks);
  }
};

#endif

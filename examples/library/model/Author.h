/*
 * An author with a name, birth year and country, plus the Works side of the Authorship
 * association, whose other side is Item's Authors. Each setter calls change() only when the value
 * differs. handle() passes the base fields first, then the attributes and the association to the
 * handler in a fixed order, which is the order a dump lists them.
 */
#ifndef _AUTHOR_H_
#define _AUTHOR_H_

#include <db/lib.h>

class Item;

class Author : public Instance
{
private:
  String myName;
  int myBorn;
  String myCountry;
  AssociatedVector<Item> myWorks;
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

  void setCountry(const String& aVal) {
    if (myCountry != aVal) {
      change();
      myCountry = aVal;
    }
  }

  const String& getCountry() const {
    return myCountry;
  }

  void addWorks(Item* i) {
    add(myWorks,(Instance*)i);
  }

  void removeWorks(Item* i) {
    remove(myWorks,(Instance*)i);
  }

  const AssociatedVector<Item>& getWorks() {
    get(myWorks);
    return myWorks;
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Name",myName,40);
    h->handleInt("Born",myBorn);
    h->handleString("Country",myCountry,30);
    h->handleManyAssociated("Authorship","Works",&myWorks);
  }
};

#endif

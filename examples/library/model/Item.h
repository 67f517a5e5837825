/*
 * Item is the abstract base of Book and Recording: a title, shelfmark, acquisition time, price and
 * reference-only flag, plus two many-valued association members. These are Authors in Authorship
 * (paired with Author's Works) and Loans in Lending (paired with Loan's Item). Setters call
 * change() before assigning, and only on a real difference; the association getters call get()
 * first.
 */
#ifndef _ITEM_H_
#define _ITEM_H_

#include <db/lib.h>
#include <cmath>

class Author;
class Loan;

class Item : public Instance
{
private:
  String myTitle;
  String myShelfmark;
  Timestamp myAcquired;
  double myPrice;
  bool myReferenceOnly;
  AssociatedList<Author> myAuthors;
  AssociatedList<Loan> myLoans;
public:
  Item(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Item,aClass);
  }

  void setTitle(const String& aVal) {
    if (myTitle != aVal) {
      change();
      myTitle = aVal;
    }
  }

  const String& getTitle() const {
    return myTitle;
  }

  void setShelfmark(const String& aVal) {
    if (myShelfmark != aVal) {
      change();
      myShelfmark = aVal;
    }
  }

  const String& getShelfmark() const {
    return myShelfmark;
  }

  void setAcquired(const Timestamp& aVal) {
    if (myAcquired != aVal) {
      change();
      myAcquired = aVal;
    }
  }

  const Timestamp& getAcquired() const {
    return myAcquired;
  }

  void setPrice(const double& aVal) {
    /* Because -0.0 == 0.0, the sign is compared too: setting -0.0 over a price of 0.0 still calls
       change(). */
    if (myPrice != aVal || std::signbit(myPrice) != std::signbit(aVal)) {
      change();
      myPrice = aVal;
    }
  }

  const double& getPrice() const {
    return myPrice;
  }

  void setReferenceOnly(const bool& aVal) {
    if (myReferenceOnly != aVal) {
      change();
      myReferenceOnly = aVal;
    }
  }

  const bool& getReferenceOnly() const {
    return myReferenceOnly;
  }

  void addAuthors(Author* i) {
    add(myAuthors,(Instance*)i);
  }

  void removeAuthors(Author* i) {
    remove(myAuthors,(Instance*)i);
  }

  /* Runs get() on the member before handing it out, the same load the dump handler does. */
  const AssociatedList<Author>& getAuthors() {
    get(myAuthors);
    return myAuthors;
  }

  void addLoans(Loan* i) {
    add(myLoans,(Instance*)i);
  }

  void removeLoans(Loan* i) {
    remove(myLoans,(Instance*)i);
  }

  const AssociatedList<Loan>& getLoans() {
    get(myLoans);
    return myLoans;
  }

  /* Book and Recording call this first and then add their own fields, so the Item part always
     leads. */
  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Title",myTitle,60);
    h->handleString("Shelfmark",myShelfmark,12);
    h->handleTimestamp("Acquired",myAcquired);
    h->handleDouble("Price",myPrice);
    h->handleBool("ReferenceOnly",myReferenceOnly);
    h->handleManyAssociated("Authorship","Authors",&myAuthors);
    h->handleManyAssociated("Lending","Loans",&myLoans);
  }
};

#endif

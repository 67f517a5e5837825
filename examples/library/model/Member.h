/*
 * A library member with a name, card number, joining time, fines, free-form notes and the Loans
 * side of the Borrowing association, whose other side is Loan's Member. Setters call change() only
 * when the value differs, and getLoans() runs get() on the member before returning it. handle()
 * visits the base fields, then the attributes in declaration order, then the loans.
 */
#ifndef _MEMBER_H_
#define _MEMBER_H_

#include <db/lib.h>

class Loan;

class Member : public Instance
{
private:
  String myName;
  unsigned long myCardNumber;
  Timestamp myJoined;
  long myFines;
  String myNotes;
  AssociatedVector<Loan> myLoans;
public:
  Member(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Member,aClass);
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

  void setCardNumber(const unsigned long& aVal) {
    if (myCardNumber != aVal) {
      change();
      myCardNumber = aVal;
    }
  }

  const unsigned long& getCardNumber() const {
    return myCardNumber;
  }

  void setJoined(const Timestamp& aVal) {
    if (myJoined != aVal) {
      change();
      myJoined = aVal;
    }
  }

  const Timestamp& getJoined() const {
    return myJoined;
  }

  void setFines(const long& aVal) {
    if (myFines != aVal) {
      change();
      myFines = aVal;
    }
  }

  const long& getFines() const {
    return myFines;
  }

  void setNotes(const String& aVal) {
    if (myNotes != aVal) {
      change();
      myNotes = aVal;
    }
  }

  const String& getNotes() const {
    return myNotes;
  }

  void addLoans(Loan* i) {
    add(myLoans,(Instance*)i);
  }

  void removeLoans(Loan* i) {
    remove(myLoans,(Instance*)i);
  }

  const AssociatedVector<Loan>& getLoans() {
    get(myLoans);
    return myLoans;
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Name",myName,40);
    /* CardNumber and Fines go through the unsigned-long and long handlers, so a dump prints each
       whole with std::to_string. */
    h->handleULong("CardNumber",myCardNumber);
    h->handleTimestamp("Joined",myJoined);
    h->handleLong("Fines",myFines);
    h->handleString("Notes",myNotes,0);
    h->handleManyAssociated("Borrowing","Loans",&myLoans);
  }
};

#endif

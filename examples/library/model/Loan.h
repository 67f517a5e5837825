/*
 * A loan joins one Item and one Member. It holds lent and due times, a returned flag and a renewal
 * count, with the Item side of Lending (paired with Item's Loans) and the Member side of Borrowing
 * (paired with Member's Loans). Its setters call change() only on a real difference. getItem() and
 * getMember() run get() on the member before returning the partner pointer.
 */
#ifndef _LOAN_H_
#define _LOAN_H_

#include <db/lib.h>

class Item;
class Member;

class Loan : public Instance
{
private:
  Timestamp myLent;
  Timestamp myDue;
  bool myReturned;
  int myRenewals;
  OneAssociated<Item> myItem;
  OneAssociated<Member> myMember;
public:
  Loan(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Loan,aClass);
  }

  void setLent(const Timestamp& aVal) {
    if (myLent != aVal) {
      change();
      myLent = aVal;
    }
  }

  const Timestamp& getLent() const {
    return myLent;
  }

  void setDue(const Timestamp& aVal) {
    if (myDue != aVal) {
      change();
      myDue = aVal;
    }
  }

  const Timestamp& getDue() const {
    return myDue;
  }

  void setReturned(const bool& aVal) {
    if (myReturned != aVal) {
      change();
      myReturned = aVal;
    }
  }

  const bool& getReturned() const {
    return myReturned;
  }

  void setRenewals(const int& aVal) {
    if (myRenewals != aVal) {
      change();
      myRenewals = aVal;
    }
  }

  const int& getRenewals() const {
    return myRenewals;
  }

  void setItem(Item* i) {
    set(myItem,(Instance*)i);
  }

  Item* getItem() {
    get(myItem);
    return myItem;
  }

  void setMember(Member* i) {
    set(myMember,(Instance*)i);
  }

  Member* getMember() {
    get(myMember);
    return myMember;
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleTimestamp("Lent",myLent);
    h->handleTimestamp("Due",myDue);
    h->handleBool("Returned",myReturned);
    h->handleInt("Renewals",myRenewals);
    /* The two sides pass different rules to the handler: Restricted for the item and Cascading for
       the member; DumpHandler ignores the rule. */
    h->handleOneAssociated("Lending","Item",&myItem,Association::Restricted);
    h->handleOneAssociated("Borrowing","Member",&myMember,Association::Cascading);
  }
};

#endif

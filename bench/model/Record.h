// Record.h: the benchmark's plain object, five attributes of mixed types, in
// the form the header generator writes.
#ifndef _RECORD_H_
#define _RECORD_H_

#include <db/lib.h>

class Record : public Instance
{
private:
  // These members have no initialisers, and the setters read them before assigning. New objects
  // rely on EmptyValuesHandler for 0, false and the empty text, objects read from a store rely on
  // the driver, and Timestamp constructs itself.
  String myName;
  int myCategory;
  double myAmount;
  Timestamp myCreated;
  bool myActive;
public:
  Record(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Record,aClass);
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

  void setCategory(const int& aVal) {
    if (myCategory != aVal) {
      change();
      myCategory = aVal;
    }
  }

  const int& getCategory() const {
    return myCategory;
  }

  void setAmount(const double& aVal) {
    // Doubles are compared exactly, so a NaN never equals the old value, and setting one always
    // calls change().
    if (myAmount != aVal) {
      change();
      myAmount = aVal;
    }
  }

  const double& getAmount() const {
    return myAmount;
  }

  void setCreated(const Timestamp& aVal) {
    if (myCreated != aVal) {
      change();
      myCreated = aVal;
    }
  }

  const Timestamp& getCreated() const {
    return myCreated;
  }

  void setActive(const bool& aVal) {
    if (myActive != aVal) {
      change();
      myActive = aVal;
    }
  }

  const bool& getActive() const {
    return myActive;
  }

  void handle(Handler* h) {
    // Instance::handle reports the object id and version first, so every handler meets those two
    // before the five attributes.
    Instance::handle(h);
    h->handleString("Name",myName,40);
    h->handleInt("Category",myCategory);
    h->handleDouble("Amount",myAmount);
    h->handleTimestamp("Created",myCreated);
    h->handleBool("Active",myActive);
  }
};

#endif

/*
 * Holds one field of each value kind the handler takes, from unsigned long through Timestamp and
 * Blob, and no association member. Every setter compares before it assigns, so setting an equal
 * value neither calls change() nor assigns. handle reports the ten fields in declaration order
 * after Instance's own fields.
 */
#ifndef _SAMPLE_H_
#define _SAMPLE_H_

#include <db/lib.h>


class Sample : public Instance
{
private:
  unsigned long myCount;
  long myDelta;
  String myLabel;
  int myRank;
  unsigned int myFlags;
  bool myActive;
  float myRatio;
  double myAmount;
  Timestamp myStamp;
  Blob myPayload;
public:
  Sample(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Sample,aClass);
  }

  void setCount(const unsigned long& aVal) {
    if (myCount != aVal) {
      change();
      myCount = aVal;
    }
  }

  const unsigned long& getCount() const {
    return myCount;
  }

  void setDelta(const long& aVal) {
    if (myDelta != aVal) {
      change();
      myDelta = aVal;
    }
  }

  const long& getDelta() const {
    return myDelta;
  }

  void setLabel(const String& aVal) {
    if (myLabel != aVal) {
      change();
      myLabel = aVal;
    }
  }

  const String& getLabel() const {
    return myLabel;
  }

  void setRank(const int& aVal) {
    if (myRank != aVal) {
      change();
      myRank = aVal;
    }
  }

  const int& getRank() const {
    return myRank;
  }

  void setFlags(const unsigned int& aVal) {
    if (myFlags != aVal) {
      change();
      myFlags = aVal;
    }
  }

  const unsigned int& getFlags() const {
    return myFlags;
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

  /* NaN never compares equal, so != is true here. Setting NaN therefore calls change() on every
     call, even when myRatio already holds NaN; the same holds for setAmount. */
  void setRatio(const float& aVal) {
    if (myRatio != aVal) {
      change();
      myRatio = aVal;
    }
  }

  const float& getRatio() const {
    return myRatio;
  }

  void setAmount(const double& aVal) {
    if (myAmount != aVal) {
      change();
      myAmount = aVal;
    }
  }

  const double& getAmount() const {
    return myAmount;
  }

  void setStamp(const Timestamp& aVal) {
    if (myStamp != aVal) {
      change();
      myStamp = aVal;
    }
  }

  const Timestamp& getStamp() const {
    return myStamp;
  }

  /* An equal payload fails the != test, so the assignment and change() are both skipped. */
  void setPayload(const Blob& aVal) {
    if (myPayload != aVal) {
      change();
      myPayload = aVal;
    }
  }

  const Blob& getPayload() const {
    return myPayload;
  }

  /* Label is the only field passed a number (20); the other fields take only a name and the
     member. */
  void handle(Handler* h) {
    Instance::handle(h);
    h->handleULong("Count",myCount);
    h->handleLong("Delta",myDelta);
    h->handleString("Label",myLabel,20);
    h->handleInt("Rank",myRank);
    h->handleUInt("Flags",myFlags);
    h->handleBool("Active",myActive);
    h->handleFloat("Ratio",myRatio);
    h->handleDouble("Amount",myAmount);
    h->handleTimestamp("Stamp",myStamp);
    h->handleBlob("Payload",myPayload);
  }
};

#endif

// ZKAttribute.h: one attribute of a designed class, in the tool's own
// store.  DataType holds the C++ type name the attribute dialog offers;
// DataSize the maximum length of a "String" (0: unlimited).
//
// Thread-safety: used on the GUI thread, which owns the tool's connection.
#ifndef _ZKATTRIBUTE_H_
#define _ZKATTRIBUTE_H_

#include <db/lib.h>

class ZKClass;

class ZKAttribute : public Instance
{
private:
  String myName;
  String myDataType;
  int myDataSize;
  OneAssociated<ZKClass> myOwner;
public:
  ZKAttribute(Class* aClass) : Instance(aClass), myDataSize(0) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(ZKAttribute,aClass);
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

  void setDataType(const String& aVal) {
    if (myDataType != aVal) {
      change();
      myDataType = aVal;
    }
  }

  const String& getDataType() const {
    return myDataType;
  }

  void setDataSize(const int& aVal) {
    if (myDataSize != aVal) {
      change();
      myDataSize = aVal;
    }
  }

  const int& getDataSize() const {
    return myDataSize;
  }

  void setOwner(ZKClass* i) {
    set(myOwner,(Instance*)i);
  }

  ZKClass* getOwner() {
    get(myOwner);
    return myOwner;
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Name",myName,40);
    h->handleString("DataType",myDataType,20);
    h->handleInt("DataSize",myDataSize);
    h->handleOneAssociated("Attributes","From",&myOwner,Association::Cascading);
  }
};

#endif

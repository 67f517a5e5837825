/*
 * Adds a Fruit string to Tree. Its setter calls change() only when the value differs, and handle()
 * reports every inherited field before Fruit.
 */
#ifndef _FRUITTREE_H_
#define _FRUITTREE_H_

#include <db/lib.h>


class FruitTree : public Tree
{
private:
  String myFruit;
public:
  FruitTree(Class* aClass) : Tree(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(FruitTree,aClass);
  }

  void setFruit(const String& aVal) {
    if (myFruit != aVal) {
      change();
      myFruit = aVal;
    }
  }

  const String& getFruit() const {
    return myFruit;
  }

  void handle(Handler* h) {
    Tree::handle(h);
    h->handleString("Fruit",myFruit,0);
  }
};

#endif

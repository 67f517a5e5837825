/*
 * Extends Plant with a double Height, an unsigned Rings count and one Plot on the Planting
 * association, opposite Plot's Trees role. handle reports Plant's fields first, then these.
 */
#ifndef _TREE_H_
#define _TREE_H_

#include <db/lib.h>

class Plot;

class Tree : public Plant
{
private:
  double myHeight;
  unsigned int myRings;
  OneAssociated<Plot> myPlot;
public:
  Tree(Class* aClass) : Plant(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Tree,aClass);
  }

  void setHeight(const double& aVal) {
    if (myHeight != aVal) {
      change();
      myHeight = aVal;
    }
  }

  const double& getHeight() const {
    return myHeight;
  }

  void setRings(const unsigned int& aVal) {
    if (myRings != aVal) {
      change();
      myRings = aVal;
    }
  }

  const unsigned int& getRings() const {
    return myRings;
  }

  void setPlot(Plot* i) {
    set(myPlot,(Instance*)i);
  }

  Plot* getPlot() {
    get(myPlot);
    return myPlot;
  }

  void handle(Handler* h) {
    Plant::handle(h);
    h->handleDouble("Height",myHeight);
    h->handleUInt("Rings",myRings);
    /* Of all the one-partner members in the garden classes, only this one is passed Cascading;
       every other one is passed Restricted. */
    h->handleOneAssociated("Planting","Plot",&myPlot,Association::Cascading);
  }
};

#endif

/*
 * Holds a plot with a label and three association members. These are many Trees on Planting,
 * opposite Tree's Plot role; many Gardeners on Tending, opposite Gardener's Plots; and one Warden
 * on Stewardship, opposite Gardener's Ward. add, remove and set go through the Instance helpers on
 * the member, and each getter runs get on the member before returning it.
 */
#ifndef _PLOT_H_
#define _PLOT_H_

#include <db/lib.h>

class Tree;
class Gardener;
class Gardener;

class Plot : public Instance
{
private:
  String myLabel;
  AssociatedList<Tree> myTrees;
  AssociatedList<Gardener> myGardeners;
  OneAssociated<Gardener> myWarden;
public:
  Plot(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Plot,aClass);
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

  void addTrees(Tree* i) {
    add(myTrees,(Instance*)i);
  }

  void removeTrees(Tree* i) {
    remove(myTrees,(Instance*)i);
  }

  const AssociatedList<Tree>& getTrees() {
    get(myTrees);
    return myTrees;
  }

  void addGardeners(Gardener* i) {
    add(myGardeners,(Instance*)i);
  }

  void removeGardeners(Gardener* i) {
    remove(myGardeners,(Instance*)i);
  }

  const AssociatedList<Gardener>& getGardeners() {
    get(myGardeners);
    return myGardeners;
  }

  void setWarden(Gardener* i) {
    set(myWarden,(Instance*)i);
  }

  Gardener* getWarden() {
    get(myWarden);
    return myWarden;
  }

  /* Only Warden is passed a restriction kind; the two many-members take none. */
  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Label",myLabel,20);
    h->handleManyAssociated("Planting","Trees",&myTrees);
    h->handleManyAssociated("Tending","Gardeners",&myGardeners);
    h->handleOneAssociated("Stewardship","Warden",&myWarden,Association::Restricted);
  }
};

#endif

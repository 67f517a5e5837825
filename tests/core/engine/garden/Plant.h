/*
 * Holds a species, an int Planted value and one Gardener on the Care association, opposite
 * Gardener's Plants role. GardenModel registers it as abstract. Each value setter calls change()
 * only when the new value differs.
 */
#ifndef _PLANT_H_
#define _PLANT_H_

#include <db/lib.h>

class Gardener;

class Plant : public Instance
{
private:
  String mySpecies;
  int myPlanted;
  OneAssociated<Gardener> myGardener;
public:
  Plant(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Plant,aClass);
  }

  void setSpecies(const String& aVal) {
    if (mySpecies != aVal) {
      change();
      mySpecies = aVal;
    }
  }

  const String& getSpecies() const {
    return mySpecies;
  }

  void setPlanted(const int& aVal) {
    if (myPlanted != aVal) {
      change();
      myPlanted = aVal;
    }
  }

  const int& getPlanted() const {
    return myPlanted;
  }

  void setGardener(Gardener* i) {
    set(myGardener,(Instance*)i);
  }

  Gardener* getGardener() {
    get(myGardener);
    return myGardener;
  }

  /* Tree and FruitTree call this first, so these three fields come before theirs. */
  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Species",mySpecies,40);
    h->handleInt("Planted",myPlanted);
    h->handleOneAssociated("Care","Gardener",&myGardener,Association::Restricted);
  }
};

#endif

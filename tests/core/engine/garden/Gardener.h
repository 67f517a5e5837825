/*
 * Holds a gardener with a name and five association members, which a handler visits by association
 * and role name. Gardener shares Care with Plant's Gardener role and Tending with Plot's Gardeners
 * role. It ties to itself through Mentorship, with one Mentor and many Apprentices, and to one
 * Plot through Stewardship, opposite Plot's Warden. Setters go through set, add and remove on the
 * member, and each getter runs get on its member before returning it.
 */
#ifndef _GARDENER_H_
#define _GARDENER_H_

#include <db/lib.h>

class Plant;
class Plot;
class Gardener;
class Gardener;
class Plot;

class Gardener : public Instance
{
private:
  String myName;
  AssociatedVector<Plant> myPlants;
  AssociatedVector<Plot> myPlots;
  OneAssociated<Gardener> myMentor;
  AssociatedList<Gardener> myApprentices;
  OneAssociated<Plot> myWard;
public:
  Gardener(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Gardener,aClass);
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

  void addPlants(Plant* i) {
    add(myPlants,(Instance*)i);
  }

  void removePlants(Plant* i) {
    remove(myPlants,(Instance*)i);
  }

  const AssociatedVector<Plant>& getPlants() {
    get(myPlants);
    return myPlants;
  }

  void addPlots(Plot* i) {
    add(myPlots,(Instance*)i);
  }

  void removePlots(Plot* i) {
    remove(myPlots,(Instance*)i);
  }

  const AssociatedVector<Plot>& getPlots() {
    get(myPlots);
    return myPlots;
  }

  void setMentor(Gardener* i) {
    set(myMentor,(Instance*)i);
  }

  Gardener* getMentor() {
    get(myMentor);
    return myMentor;
  }

  void addApprentices(Gardener* i) {
    add(myApprentices,(Instance*)i);
  }

  void removeApprentices(Gardener* i) {
    remove(myApprentices,(Instance*)i);
  }

  const AssociatedList<Gardener>& getApprentices() {
    get(myApprentices);
    return myApprentices;
  }

  void setWard(Plot* i) {
    set(myWard,(Instance*)i);
  }

  Plot* getWard() {
    get(myWard);
    return myWard;
  }

  /* Instance::handle runs first. The first string of each associated call names the association
     and has to match the call on the partner class, as Care does in Plant.h. */
  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Name",myName,60);
    h->handleManyAssociated("Care","Plants",&myPlants);
    h->handleManyAssociated("Tending","Plots",&myPlots);
    h->handleOneAssociated("Mentorship","Mentor",&myMentor,Association::Restricted);
    h->handleManyAssociated("Mentorship","Apprentices",&myApprentices);
    h->handleOneAssociated("Stewardship","Ward",&myWard,Association::Restricted);
  }
};

#endif

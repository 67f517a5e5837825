/*
 * Gathers the garden classes into one model. The class objects are made only by defineModel and
 * read back through the getters. defineModel sets the model version, registers each class with a
 * name, a number and its factory, and marks Plant abstract. It then links Tree under Plant and
 * FruitTree under Tree. The constructor only names the model and passes the cache size, which is
 * 10000 unless given.
 */
#ifndef _GARDENMODEL_H_
#define _GARDENMODEL_H_

#include <db/lib.h>

#include "Plant.h"
#include "Tree.h"
#include "FruitTree.h"
#include "Gardener.h"
#include "Plot.h"
#include "Sample.h"

class GardenModel : public Model
{
private:
  Class* myPlantClass;
  Class* myTreeClass;
  Class* myFruitTreeClass;
  Class* myGardenerClass;
  Class* myPlotClass;
  Class* mySampleClass;
public:
  Class* getPlantClass() const {
    return myPlantClass;
  }

  Class* getTreeClass() const {
    return myTreeClass;
  }

  Class* getFruitTreeClass() const {
    return myFruitTreeClass;
  }

  Class* getGardenerClass() const {
    return myGardenerClass;
  }

  Class* getPlotClass() const {
    return myPlotClass;
  }

  Class* getSampleClass() const {
    return mySampleClass;
  }

  explicit GardenModel(int aCacheSize = 10000) : Model("GardenModel", aCacheSize) {;}

  void defineModel() {
    setVersion(1);
    myPlantClass = addClass("Plant",1,Plant::getInstance);
    myPlantClass->setAbstract();
    myTreeClass = addClass("Tree",1,Tree::getInstance);
    myFruitTreeClass = addClass("FruitTree",2,FruitTree::getInstance);
    myGardenerClass = addClass("Gardener",1,Gardener::getInstance);
    myPlotClass = addClass("Plot",1,Plot::getInstance);
    mySampleClass = addClass("Sample",1,Sample::getInstance);
    /* These links come after every addClass, since each link needs both class objects to exist. */
    myTreeClass->subclassOf(myPlantClass);
    myFruitTreeClass->subclassOf(myTreeClass);
  }
};

#endif

// ChainModel.h: a model of as many classes as it is told, declared at run
// time, for the cost of opening a model as its classes grow.
//
// Class Link<i> (i from 0) has the attributes Label and Weight, holds one
// end, "Next", of the association Chain<i> to Link<i+1>, whose many end
// "Previous" it holds, and every fourth class is a subclass of the one
// before it, so that the stores make tables, columns, indices, views and
// their copies' names for each.
#ifndef KOV_BENCH_CHAIN_MODEL_H
#define KOV_BENCH_CHAIN_MODEL_H

#include <db/lib.h>

#include <string>
#include <vector>

class ChainModel;

class ChainLink : public Instance
{
public:
  String myLabel;
  int myWeight = 0;
  OneAssociated<Instance> myNext;
  AssociatedList<Instance> myPrevious;

  ChainLink(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(ChainLink,aClass);
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Label",myLabel,40);
    h->handleInt("Weight",myWeight);
    const int index = indexOf(getClass());
    if (index + 1 < links()) {
      h->handleOneAssociated(chain(index).c_str(),"Next",&myNext,Association::Cascading);
    }
    if (index > 0) {
      h->handleManyAssociated(chain(index - 1).c_str(),"Previous",&myPrevious);
    }
  }

  static std::string name(int anIndex) { return "Link" + std::to_string(anIndex); }

private:
  static std::string chain(int anIndex) { return "Chain" + std::to_string(anIndex); }
  static int indexOf(Class* aClass) {
    return std::stoi(static_cast<const char*>(aClass->getName().substring(4)));
  }
  // The number of classes the model declares.
  int links();
};

class ChainModel : public Model
{
public:
  explicit ChainModel(int aClasses) : Model("ChainModel"), myClasses(aClasses) {;}

  void defineModel() {
    setVersion(1);
    Class* previous = nullptr;
    for (int i = 0; i < myClasses; ++i) {
      Class* link = addClass(ChainLink::name(i).c_str(),1,ChainLink::getInstance);
      if (i % 4 == 3) link->subclassOf(previous);
      previous = link;
    }
  }

  int getLinks() const { return myClasses; }

private:
  int myClasses;
};

inline int ChainLink::links() {
  return static_cast<ChainModel*>(getClass()->getModel())->getLinks();
}

#endif

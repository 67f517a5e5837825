// NamedModel.h: a small model whose every name a test chooses, for the
// database drivers' checks of the names they write into SQL.
//
//   Depot      Weight int, Label String(20), Stock (one) of Storage,
//              Senders (many) of Shipping
//   Outlet     a Depot with Rank int
//   Crate      Depots (many) of Storage, Receivers (many) of Shipping
//
//   Storage    Depot.Stock (one) <-> Crate.Depots (many): a one-link column
//              Stock_Storage in Depot's table
//   Shipping   Depot.Senders (many) <-> Crate.Receivers (many): a link table
//
// Each name above is the default of a field of ModelNames, and so are the
// model's name and the version of the model and of every class; a test
// changes some of them (theModelNames) before it declares the model, so
// that those are the names under test.  The defaults are no reserved word
// of any store.  The classes have accessors for the tests that store
// objects.
#ifndef KOV_TESTS_DRIVERS_SQLSUPPORT_NAMED_MODEL_H
#define KOV_TESTS_DRIVERS_SQLSUPPORT_NAMED_MODEL_H

#include <db/lib.h>

#include <string>
#include <utility>
#include <vector>

struct ModelNames {
  std::string model = "Named";
  int version = 1;
  std::string depot = "Depot";
  std::string crate = "Crate";
  std::string weight = "Weight";
  std::string label = "Label";
  std::string outlet = "Outlet";
  std::string rank = "Rank";
  std::string storage = "Storage";
  std::string stock = "Stock";
  std::string depots = "Depots";
  std::string shipping = "Shipping";
  std::string senders = "Senders";
  std::string receivers = "Receivers";
};

// The names the next declared model takes.
inline ModelNames theModelNames;

// A case of a driver's table of names: some names of the model set to
// words of the stores.
struct NamedCase {
  const char* label;
  std::vector<std::pair<std::string ModelNames::*, const char*>> names;
};

// The names of aCase in their places, every other name its default.
inline void useModelNames(const NamedCase& aCase) {
  theModelNames = ModelNames();
  for (const auto& [field, word] : aCase.names) theModelNames.*field = word;
}

class Depot : public Instance
{
public:
  int myWeight = 0;
  String myLabel;
  OneAssociated<Instance> myStock;
  AssociatedList<Instance> mySenders;

  Depot(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Depot,aClass);
  }

  void setWeight(int aVal) { if (myWeight != aVal) { change(); myWeight = aVal; } }
  void setLabel(const String& aVal) { if (myLabel != aVal) { change(); myLabel = aVal; } }
  void setStock(Instance* i) { set(myStock,i); }
  Instance* getStock() { get(myStock); return myStock; }
  void addSender(Instance* i) { add(mySenders,i); }
  const AssociatedList<Instance>& getSenders() { get(mySenders); return mySenders; }

  void handle(Handler* h) {
    Instance::handle(h);
    const ModelNames& n = theModelNames;
    h->handleInt(n.weight.c_str(),myWeight);
    h->handleString(n.label.c_str(),myLabel,20);
    h->handleOneAssociated(n.storage.c_str(),n.stock.c_str(),&myStock,
                           Association::Restricted);
    h->handleManyAssociated(n.shipping.c_str(),n.senders.c_str(),&mySenders);
  }
};

class Outlet : public Depot
{
public:
  int myRank = 0;

  Outlet(Class* aClass) : Depot(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Outlet,aClass);
  }

  void setRank(int aVal) { if (myRank != aVal) { change(); myRank = aVal; } }

  void handle(Handler* h) {
    Depot::handle(h);
    h->handleInt(theModelNames.rank.c_str(),myRank);
  }
};

class Crate : public Instance
{
public:
  AssociatedList<Instance> myDepots;
  AssociatedList<Instance> myReceivers;

  Crate(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Crate,aClass);
  }

  const AssociatedList<Instance>& getDepots() { get(myDepots); return myDepots; }
  const AssociatedList<Instance>& getReceivers() { get(myReceivers); return myReceivers; }

  void handle(Handler* h) {
    Instance::handle(h);
    const ModelNames& n = theModelNames;
    h->handleManyAssociated(n.storage.c_str(),n.depots.c_str(),&myDepots);
    h->handleManyAssociated(n.shipping.c_str(),n.receivers.c_str(),&myReceivers);
  }
};

class Named : public Model
{
public:
  Class* myDepotClass = nullptr;
  Class* myOutletClass = nullptr;
  Class* myCrateClass = nullptr;

  Named() : Model(theModelNames.model.c_str()) {;}

  void defineModel() {
    const int version = theModelNames.version;
    setVersion(version);
    myDepotClass = addClass(theModelNames.depot.c_str(),version,Depot::getInstance);
    myOutletClass = addClass(theModelNames.outlet.c_str(),version,Outlet::getInstance);
    myCrateClass = addClass(theModelNames.crate.c_str(),version,Crate::getInstance);
    myOutletClass->subclassOf(myDepotClass);
    myDepotClass->addIndex((theModelNames.weight + ", " + theModelNames.label).c_str(),false);
  }
};

#endif

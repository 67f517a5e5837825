// NamedModel.h: a small model whose every name a test chooses, for the
// database drivers' checks of the names they write into SQL.
//
//   Depot      Weight int, Stock (one) of Storage, Senders (many) of
//              Shipping
//   Crate      Depots (many) of Storage, Receivers (many) of Shipping
//
//   Storage    Depot.Stock (one) <-> Crate.Depots (many): a one-link column
//              Stock_Storage in Depot's table
//   Shipping   Depot.Senders (many) <-> Crate.Receivers (many): a link table
//
// Each name above is the default of a field of ModelNames; a test changes
// some of them (theModelNames) before it declares the model, so that those
// are the names under test.  The defaults are no reserved word of any
// store.
#ifndef KOV_TESTS_DRIVERS_SQLSUPPORT_NAMED_MODEL_H
#define KOV_TESTS_DRIVERS_SQLSUPPORT_NAMED_MODEL_H

#include <db/lib.h>

#include <string>
#include <utility>
#include <vector>

struct ModelNames {
  std::string depot = "Depot";
  std::string crate = "Crate";
  std::string weight = "Weight";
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
// words of the store, and the name the driver refuses (null when it takes
// the model).
struct ReservedNameCase {
  const char* label;
  std::vector<std::pair<std::string ModelNames::*, const char*>> names;
  const char* refused;
  bool linkTable;  // the names are those of the link table of Shipping
};

// The names of aCase in their places, every other name its default.
inline void useModelNames(const ReservedNameCase& aCase) {
  theModelNames = ModelNames();
  for (const auto& [field, word] : aCase.names) theModelNames.*field = word;
}

// What a driver says of a reserved word of aStore.
inline std::string reservedWordRefusal(const std::string& aWord, const std::string& aStore) {
  return "The name '" + aWord + "' is a reserved word of " + aStore +
         ": the store cannot name a table, column or index so; rename it in the model";
}

class Depot : public Instance
{
public:
  int myWeight = 0;
  OneAssociated<Instance> myStock;
  AssociatedList<Instance> mySenders;

  Depot(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Depot,aClass);
  }

  void handle(Handler* h) {
    Instance::handle(h);
    const ModelNames& n = theModelNames;
    h->handleInt(n.weight.c_str(),myWeight);
    h->handleOneAssociated(n.storage.c_str(),n.stock.c_str(),&myStock,
                           Association::Restricted);
    h->handleManyAssociated(n.shipping.c_str(),n.senders.c_str(),&mySenders);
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
  Class* myCrateClass = nullptr;

  Named() : Model("Named") {;}

  void defineModel() {
    setVersion(1);
    myDepotClass = addClass(theModelNames.depot.c_str(),1,Depot::getInstance);
    myCrateClass = addClass(theModelNames.crate.c_str(),1,Crate::getInstance);
  }
};

#endif

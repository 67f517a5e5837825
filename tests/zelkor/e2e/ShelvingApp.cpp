// kov_shelving_app: an application built on the headers zelkor generated
// for the "Shelving" design (see ShelvingDesign.cpp), whose names stand
// next to those the tool refuses.
//
//   kov_shelving_app files <directory>    on a new flat-file store there
//   kov_shelving_app access <directory>   on a new Access database file
//                                         there, through the test build's
//                                         Access driver
//
// Stores an object of every concrete class with its links, reads them back
// after a reopen, and calls the accessors whose names stand next to a
// class's name.  Prints what it checks and exits 1 when anything differs.
#include "AppChecks.h"
#include "AppStore.h"
#include "Shelving.h"

namespace {

using e2e::check;
using e2e::failures;
using e2e::first;
using e2e::make;
using e2e::Store;

void store(Shelving& aModel) {
  aModel.startTransaction();
  Shelf* oak = make<Shelf>(aModel.getShelfClass());
  oak->setVal(1);
  oak->setLabel("oak");
  addLabel* pine = make<addLabel>(aModel.getaddLabelClass());
  pine->setVal(2);
  pine->setLabel("pine");
  Book* dune = make<Book>(aModel.getBookClass());
  dune->setval(10);
  dune->setTitle("Dune");
  Book* emma = make<Book>(aModel.getBookClass());
  emma->setval(20);
  emma->setTitle("Emma");
  oak->addBooks(dune);
  pine->addBooks(emma);
  oak->addKept(dune);
  oak->addKept(emma);
  dune->addNeighbours(emma);
  setBooks* pile = make<setBooks>(aModel.getsetBooksClass());
  pile->setStack(oak);
  Crate* crate = make<Crate>(aModel.getCrateClass());
  crate->setVal(3);
  crate->setSize(4);
  aModel.commit();
}

void readBack(Shelving& aModel) {
  Pointer<Book> dune = first<Book>(aModel.getBookClass(), "Title", "Dune");
  Pointer<Book> emma = first<Book>(aModel.getBookClass(), "Title", "Emma");
  check(dune != nullptr && emma != nullptr, "both books read back");
  if (dune == nullptr || emma == nullptr) return;
  check(dune->getval() == 10 && emma->getval() == 20,
        "val, beside Shelf's Val in another table, reads back");
  Shelf* oak = dune->getShelf();
  check(oak != nullptr && oak->getVal() == 1 && oak->getLabel() == "oak",
        "Shelf's Val reads back through the Holds end");
  addLabel* pine = static_cast<addLabel*>(emma->getShelf());
  check(pine != nullptr && pine->getClass() == aModel.getaddLabelClass() &&
            pine->getLabel() == "pine" && pine->getVal() == 2 && pine->getBooks().size() == 1,
        "the subclass addLabel calls the accessors it inherits");
  check(oak != nullptr && oak->getKept().size() == 2 && dune->getKeeper().size() == 1 &&
            emma->getKeeper().contains(oak),
        "the many-to-many association Holding reads back from both ends");
  check(dune->getNeighbours().contains(emma.operator Book*()) &&
            emma->getNeighbour().contains(dune.operator Book*()),
        "the ends Neighbour and Neighbours of the association of Book with itself read back");
  check(oak != nullptr && oak->getPiles().size() == 1 && oak->getPiles().at(0)->getStack() == oak,
        "Shelf holds the class setBooks");
  Selection crates(aModel.getaddValClass());
  Crate* crate = crates.next() ? static_cast<Crate*>(crates.value()) : nullptr;
  check(crate != nullptr && crate->getVal() == 3 && crate->getSize() == 4,
        "Crate reads back below its superclass addVal");
}

int run(const Store& aStore) {
  Shelving model;
  model.open(aStore.driver, aStore.user, aStore.password, aStore.database.c_str(), "");
  store(model);
  model.close();
  model.open(aStore.driver, aStore.user, aStore.password, aStore.database.c_str(), "");
  readBack(model);
  model.close();
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return e2e::runOnStore(argc, argv, "shelver", "shelver-pw", "shelving.mdb", run);
}

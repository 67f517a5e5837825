// kov_everyday_app: an application built on the headers zelkor generated
// for the "Everyday" design (see EverydayDesign.cpp), whose names are
// everyday words the database stores reserve and names the tool once
// refused although nothing breaks.
//
//   kov_everyday_app files <directory>    on a new flat-file store there
//   kov_everyday_app access <directory>   on a new Access database file
//                                         there, through the test build's
//                                         Access driver
//
// Stores an object of every concrete class with its values and links,
// reads them back after a reopen (values, both ends of every link,
// conditions on attributes and on links, a sort), changes one and reads it
// again.  Prints what it checks and exits 1 when anything differs.
#include "AppChecks.h"
#include "AppStore.h"
#include "Everyday.h"
#include "EverydayObjects.h"

#include <cmath>
#include <string>

namespace {

using e2e::check;
using e2e::failures;
using e2e::first;
using everyday::store;
using everyday::theDate;
using e2e::Store;

// Whether the store keeps the sign of -0.0: the flat-file store does; the
// Access database of the tests is SQLite behind an adapter, which stores a
// whole REAL such as -0.0 as the integer 0.
bool theSignsKept = true;

int count(Selection& aSelection) {
  int found = 0;
  while (aSelection.next()) ++found;
  return found;
}

void readBack(Everyday& aModel) {
  Selection orders(aModel.getOrderClass());
  orders.where(orders["Count"] > 2);
  orders.orderBy(orders["Key"], false);
  std::string keys;
  Pointer<Order> plain;
  while (orders.next()) {
    Order* order = static_cast<Order*>(orders.value());
    keys += std::string(static_cast<const char*>(order->getKey())) + " ";
    if (order->getKey() == "k1") plain = order;
  }
  check(keys == "k2 k1 ", "the orders, the Option below Order among them, sorted by Key");
  if (plain == nullptr) return;
  check(plain->getDate() == theDate && plain->getTime() == 7 && plain->getValue() == 1.5 &&
            plain->getCount() == 3 && plain->getNumber() == 42 &&
            plain->getText() == "a text of no length limit",
        "Date, Time, Value, Count, Number and Text read back");
  check(plain->getclass() == 1 && plain->getInstance() == "inst" && plain->getListener() == 2 &&
            plain->getPointer() == 3,
        "the attributes class, Instance, Listener and Pointer read back");
  Pointer<User> admin = first<User>(aModel.getUserClass(), "Type", "admin");
  check(admin != nullptr && admin->getSize() == 10 && admin->getMin() == 1 &&
            admin->getMax() == 9 && admin->getSum() == 2.5 && admin->getFile() == "f.txt" &&
            admin->getnew(),
        "Size, Type, Min, Max, Sum, File and new read back");
  if (admin == nullptr) return;
  Pointer<User> guest = first<User>(aModel.getUserClass(), "Type", "guest");
  check(guest != nullptr && guest->getSum() == 0 &&
            std::signbit(guest->getSum()) == theSignsKept,
        "a double set to -0.0 reads back with its sign");
  check(plain->getUsers().size() == 2 && admin->getOrders().size() == 2,
        "the link table Select reads back from both ends");
  Group* staff = admin->getGroup();
  check(staff != nullptr && staff->getName() == "staff" && staff->getMembers().size() == 1,
        "the association group, the class Group's name in small letters, reads back");
  Table* table = plain->getTable();
  check(table != nullptr && table->getSeats() == 4 && table->getOrders().size() == 1,
        "the association Table, the class Table's name, reads back");
  check(table != nullptr && table->getWidth() == 0 &&
            std::signbit(table->getWidth()) == theSignsKept,
        "a float set to -0.0 reads back with its sign");
  check(table != nullptr && staff != nullptr && table->getGroups().size() == 1 &&
            staff->getTables().size() == 1,
        "the link table Set reads back from both ends");
  Canvas* canvas = table != nullptr ? table->getnew() : nullptr;
  check(canvas != nullptr && canvas->getTitle() == "plan" && canvas->getclass().size() == 1,
        "the association class with its ends new and class reads back");
  Selection users(aModel.getUserClass());
  users.where(users["Size"] == 10);
  Selection buying(aModel.getOrderClass());
  buying.where(buying("Select", "Users") == users && buying["Value"] > 1.0);
  check(count(buying) == 2, "a condition on the link table Select finds both orders");
  Selection shapes(aModel.getShapeClass());
  Selection polygons(aModel.getPolygonClass());
  Selection framing(aModel.getCanvasClass());
  framing.where(framing("Framing", "Shapes") == polygons);
  check(count(shapes) == 0 && count(framing) == 0,
        "an abstract class whose subclasses are all abstract holds no object");
  Pointer<Kit> box = first<Kit>(aModel.getKitClass(), "Name", "box");
  Pointer<Kit> lid = first<Kit>(aModel.getKitClass(), "Name", "lid");
  check(box != nullptr && lid != nullptr && box->getParts().size() == 3 &&
            lid->getKits().size() == 1 && lid->getKits().contains(box),
        "Kits linked as parts of a Kit read back from both ends");
}

void change(Everyday& aModel) {
  Pointer<Order> plain = first<Order>(aModel.getOrderClass(), "Key", "k1");
  check(plain != nullptr, "the order to change is found by its Key");
  if (plain == nullptr) return;
  aModel.startTransaction();
  plain->setValue(2.5);
  plain->setKey("k3");
  aModel.commit();
}

int run(const Store& aStore) {
  theSignsKept = std::string(aStore.driver) == "kovflsm13";
  Everyday model;
  model.open(aStore.driver, aStore.user, aStore.password, aStore.database.c_str(), "");
  store(model);
  model.close();
  model.open(aStore.driver, aStore.user, aStore.password, aStore.database.c_str(), "");
  readBack(model);
  change(model);
  model.close();
  model.open(aStore.driver, aStore.user, aStore.password, aStore.database.c_str(), "");
  Pointer<Order> changed = first<Order>(model.getOrderClass(), "Key", "k3");
  check(changed != nullptr && changed->getValue() == 2.5, "the changed Value and Key read back");
  model.close();
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return e2e::runOnStore(argc, argv, "everyday", "everyday-pw", "everyday.mdb", run);
}

// EverydayObjects.h: the objects the applications on the "Everyday"
// headers store (see EverydayDesign.cpp): an object of every concrete
// class with a value in each of its attributes, linked through every
// association, a Kit linked from the superclass's end among them.
//
// Thread-safety: on the thread that owns the model.
#ifndef KOV_TESTS_ZELKOR_E2E_EVERYDAY_OBJECTS_H
#define KOV_TESTS_ZELKOR_E2E_EVERYDAY_OBJECTS_H

#include "AppChecks.h"
#include "Everyday.h"

namespace everyday {

using e2e::make;

inline const Timestamp theDate(2024, 2, 29, 13, 5, 9);

// Stores the objects in one transaction.
inline void store(Everyday& aModel) {
  aModel.startTransaction();
  Order* plain = make<Order>(aModel.getOrderClass());
  plain->setDate(theDate);
  plain->setTime(7);
  plain->setValue(1.5);
  plain->setCount(3);
  plain->setKey("k1");
  plain->setNumber(42);
  plain->setText("a text of no length limit");
  plain->setclass(1);
  plain->setInstance("inst");
  plain->setListener(2);
  plain->setPointer(3);
  Option* second = make<Option>(aModel.getOptionClass());
  second->setDate(theDate);
  second->setValue(4.5);
  second->setCount(5);
  second->setKey("k2");
  second->setLevel(9);
  User* admin = make<User>(aModel.getUserClass());
  admin->setSize(10);
  admin->setType("admin");
  admin->setMin(1);
  admin->setMax(9);
  admin->setSum(2.5);
  admin->setFile("f.txt");
  admin->setnew(true);
  User* guest = make<User>(aModel.getUserClass());
  guest->setSize(20);
  guest->setType("guest");
  // -0.0 on new objects, whose values start at 0.0.
  guest->setSum(-0.0);
  plain->addUsers(admin);
  plain->addUsers(guest);
  second->addUsers(admin);
  Group* staff = make<Group>(aModel.getGroupClass());
  staff->setName("staff");
  Table* table = make<Table>(aModel.getTableClass());
  table->setSeats(4);
  table->setWidth(-0.0f);
  staff->addTables(table);
  plain->setTable(table);
  admin->setGroup(staff);
  Canvas* canvas = make<Canvas>(aModel.getCanvasClass());
  canvas->setTitle("plan");
  canvas->addclass(table);
  Part* bolt = make<Part>(aModel.getPartClass());
  bolt->setName("bolt");
  Kit* box = make<Kit>(aModel.getKitClass());
  box->setName("box");
  Kit* tray = make<Kit>(aModel.getKitClass());
  tray->setName("tray");
  Kit* lid = make<Kit>(aModel.getKitClass());
  lid->setName("lid");
  box->addParts(bolt);
  box->addParts(tray);
  // From the superclass's end: the lid joins the box as one of its parts.
  lid->addKits(box);
  aModel.commit();
}

}  // namespace everyday

#endif

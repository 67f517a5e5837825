// ZKSchema.h: the tool's own model of the library, in which zelkor keeps
// the models its users design: models, their classes with attributes, and
// associations with their two roles.
//
// Every association of this schema has a many end and a cascading one end,
// so removing an object takes with it what hangs at its many ends: a
// model's classes and associations, a class's subclasses, attributes and
// roles, an association's roles.
//
// Thread-safety: as every Model, used on the thread that opened it (in
// zelkor the GUI thread).
#ifndef ZELKOR_MODEL_ZKSCHEMA_H
#define ZELKOR_MODEL_ZKSCHEMA_H

#include <db/lib.h>

#include <zelkor/model/ZKModel.h>
#include <zelkor/model/ZKClass.h>
#include <zelkor/model/ZKAttribute.h>
#include <zelkor/model/ZKRole.h>
#include <zelkor/model/ZKAssociation.h>

class ZKSchema : public Model
{
public:
  ZKSchema() : Model("ZKModel", 10000) {;}

  void defineModel() override {
    setVersion(1);
    addClass("ZKModel",1,ZKModel::getInstance);
    addClass("ZKClass",1,ZKClass::getInstance);
    addClass("ZKAttribute",1,ZKAttribute::getInstance);
    addClass("ZKRole",1,ZKRole::getInstance);
    addClass("ZKAssociation",1,ZKAssociation::getInstance);
  }
};

// The tool's one connection: made by Connect, closed and deleted by
// Disconnect; null while the tool is disconnected.
extern ZKSchema* theSchema;

#endif

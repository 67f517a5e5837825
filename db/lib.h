// lib.h: the one header applications include.
//
// It brings in the whole public interface of the core library and makes the
// library's names usable unqualified, the way generated model headers use
// them.  The headers of db/ fall in three groups:
//   - the foundation: texts, times, blobs, containers, locks, errors and
//     the build's export and version macros, used by everything above;
//   - the application interface: a model, its classes, associations and
//     objects, pointers and members, listeners, conditions and selections,
//     and the handlers that walk an object's values;
//   - the driver interface: what a storage driver implements (DBDriver,
//     DBDriverSelection, SelectionDefinition, ConditionTranslator) and the
//     manager that loads drivers by name.
// Drivers include the headers they use directly; applications include only
// this one.
//
// Thread-safety: see each class's header.
#ifndef KOV_DB_LIB_H
#define KOV_DB_LIB_H

// The foundation.
#include <db/Export.h>
#include <db/Version.h>
#include <db/Hashtables.h>
#include <db/Lists.h>
#include <db/Mutex.h>
#include <db/Exception.h>
#include <db/ThreadCheck.h>
#include <db/Test.h>
#include <db/Timestamp.h>
#include <db/String.h>
#include <db/Vectors.h>
#include <db/Blob.h>
#include <db/DeepPtr.h>

// The application interface.
#include <db/Model.h>
#include <db/Class.h>
#include <db/Association.h>
#include <db/Index.h>
#include <db/Instance.h>
#include <db/Pointer.h>
#include <db/AssociationMembers.h>
#include <db/AssociationHolders.h>
#include <db/Handler.h>
#include <db/TypedHandler.h>
#include <db/InspectHandler.h>
#include <db/InitAssocHandler.h>
#include <db/Listener.h>
#include <db/Role.h>
#include <db/Attribute.h>
#include <db/Condition.h>
#include <db/AssociatedClass.h>
#include <db/Selection.h>

// The driver interface.
#include <db/ConditionTranslator.h>
#include <db/TypedConditionTranslator.h>
#include <db/SelectionDefinition.h>
#include <db/DBDriverSelection.h>
#include <db/DBDriver.h>
#include <db/DBDriverManager.h>

using namespace Kov;

// A new object of ClassName, made with its class, as an Instance*: what the
// generated factories return.
#define NEW1(ClassName, classPointer) (static_cast<Kov::Instance*>(new ClassName(classPointer)))

#endif

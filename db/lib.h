// lib.h: the one header applications include.
//
// It brings in the whole public interface of the core library and makes the
// library's names usable unqualified, the way generated model headers use
// them.
//
// Thread-safety: see each class's header.
#ifndef KOV_DB_LIB_H
#define KOV_DB_LIB_H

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
#include <db/Model.h>
#include <db/Class.h>
#include <db/Association.h>
#include <db/Index.h>
#include <db/Instance.h>
#include <db/Pointer.h>
#include <db/AssociationMembers.h>
#include <db/AssociationHolders.h>
#include <db/Handler.h>
#include <db/InspectHandler.h>
#include <db/InitAssocHandler.h>
#include <db/Listener.h>
#include <db/Role.h>
#include <db/Attribute.h>
#include <db/Condition.h>
#include <db/ConditionTranslator.h>
#include <db/AssociatedClass.h>
#include <db/SelectionDefinition.h>
#include <db/DBDriverSelection.h>
#include <db/Selection.h>
#include <db/DBDriver.h>
#include <db/DBDriverManager.h>

using namespace Kov;

// A new object of ClassName, made with its class, as an Instance*: what the
// generated factories return.
#define NEW1(ClassName, classPointer) (static_cast<Kov::Instance*>(new ClassName(classPointer)))

#endif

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

using namespace Kov;

#endif

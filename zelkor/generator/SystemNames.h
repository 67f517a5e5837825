// SystemNames.h: what the compiler already knows by name where a generated
// header stands.
//
// A generated model or class header includes <db/lib.h>, and applications
// put the folder of the generated headers on their include path.  The
// tables below list, as the compilers saw them through <db/lib.h> (its
// own headers and every system header they include) and in their include
// directories:
//   - systemNames(): every name declared at global scope or in the
//     namespace Kov, and every macro, with what it is ("function", "type",
//     "macro", ...) and the header that declares it ("<built-in>" for the
//     compiler's own macros);
//   - cLibraryNames(): the same for what the C library's headers declare
//     beyond them, as applications include them beside the generated
//     headers (through <cmath>, <cstring>, <csignal>, ...);
//   - includeGuards(): the macros of the form _X_H_, which would keep out
//     a generated header whose include guard they are ("STDDEF" for
//     <stddef.h>'s _STDDEF_H_);
//   - hiddenHeaders(): the headers taken from the top of an include
//     directory ("time" for <time.h>), and every header of the C library,
//     the C++ library and the compilers themselves at the top of one of the
//     compilers' include directories ("string" for <string.h>), which a
//     generated header of the same name would stand in for;
//   - instanceMembers() and modelMembers(): the members of Kov::Instance and
//     Kov::Model with what they are ("member function", "data member",
//     "type"), which a generated class or model of that name would hide
//     inside itself; the header field holds "Instance" or "Model";
//   - compilerKeywords(): the words g++ or clang++ refuse as the name of a
//     class, macros aside, in the language modes generated headers compile
//     in: kind "keyword" (both compilers) or "keyword of g++" (one), and
//     in the header field the modes, "c++20 gnu++20", or "gnu++20" for a
//     word only GNU's dialect takes (typeof).
// Names reserved to the compiler and the standard library (a leading "_"
// and a capital, or "__") are not listed: no generated name may be one.
//
// The tables are data, generator/system-names.txt, written by
// scripts/zelkor-system-names and read on first use; each table is sorted,
// for binary search.
//
// Thread-safety: the tables are made once, on first use (a function-local
// static), and constant from then on.
#ifndef ZELKOR_GENERATOR_SYSTEM_NAMES_H
#define ZELKOR_GENERATOR_SYSTEM_NAMES_H

namespace zelkor {

struct SystemName {
  const char* name;
  // "function", "variable", "type", "namespace", "constant", "macro", or
  // "declaration" where only g++ sees it (the kind is not known then);
  // "keyword" in compilerKeywords()
  const char* kind;
  // As an include directive names it, e.g. "stdio.h"; the language modes
  // in compilerKeywords()
  const char* header;
};

template <class T>
struct Table {
  const T* begin;
  const T* end;
};

using SystemNameTable = Table<SystemName>;
using WordTable = Table<const char*>;

SystemNameTable systemNames();
SystemNameTable cLibraryNames();
SystemNameTable includeGuards();
WordTable hiddenHeaders();
SystemNameTable instanceMembers();
SystemNameTable modelMembers();
SystemNameTable compilerKeywords();

}  // namespace zelkor

#endif

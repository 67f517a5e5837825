// CppNames.cpp: the tables of words that generated code cannot reuse.
#include <zelkor/generator/CppNames.h>

#include <zelkor/generator/SystemNames.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace zelkor {

namespace {

bool among(const char* const* aBegin, const char* const* anEnd, const String& aName) {
  return std::any_of(aBegin, anEnd,
                     [&](const char* word) { return std::strcmp(word, aName) == 0; });
}

// Identifiers with a special meaning after a class name or at the start of
// a declaration; the compilers' keywords are data (compilerKeywords()).
const char* const kSpecialIdentifiers[] = {"final", "override", "import", "module"};

// Every type and namespace that db/lib.h makes visible unqualified, and the
// library's macros.  A test keeps this in step with the public headers.
const char* const kLibraryNames[] = {
    "Kov", "detail", "VectorSlots", "NEW1", "KOV_API", "KOV_PRINTF",
    "KOV_DRIVER_ENTRY", "ArrayAllocator",
    "AssociatedClass", "AssociatedList", "AssociatedOneForOne", "AssociatedVector",
    "Association", "AssociationEvent", "Attribute", "AttributeCondition", "Blob",
    "BlobData", "Cache", "ChainedHashtable", "ChainedHashtableIterator", "Class",
    "CombinationCondition", "Condition", "ConditionTranslator", "DBDriver",
    "DBDriverInstantiator", "DBDriverManager", "DBDriverSelection", "DeepPtr", "DriverCache",
    "DummyAssociatedMany", "Exception", "Handler", "Index", "InitAssocHandler",
    "InspectHandler", "Instance", "InstanceEvent", "LinkedChain", "LinkedChainIterator",
    "Listener", "ManyAssociatedCondition", "ManyAssociatedInstances", "ManyHolder",
    "MemberOnlyHandler", "Model", "ModelEvent", "ModelHome", "Mutex", "MutexGuard",
    "ObjectHome", "OneAssociated",
    "OneAssociatedCondition", "OneAssociatedInstance", "OsCriticalSection", "Pointer",
    "PointerBase", "PtrList", "PtrListIterator", "PtrListNode", "PtrVector",
    "PtrVectorIterator", "Role", "Selection", "SelectionDefinition", "SortHandler",
    "SortOrder", "String", "StringData", "Test", "ThreadCheck", "Timestamp",
    "TimestampInitializer", "Transaction", "TypedConditionTranslator", "TypedHandler",
    "ValList", "ValListIterator", "ValListNode",
    "ValPtrAssoc", "ValPtrHashtable", "ValPtrHashtableIterator", "ValValAssoc",
    "ValValHashtable", "ValValHashtableIterator", "ValVector", "ValVectorIterator"};

// What every generated class declares beyond Instance's members, with
// what it is.
struct GeneratedName {
  const char* name;
  const char* what;
};
const GeneratedName kGeneratedClassNames[] = {
    {"getInstance", "the factory every generated class declares"},
    {"aClass", "the parameter of every generated constructor and factory"}};

bool inSorted(const WordTable& aTable, const String& aName) {
  auto before = [](const char* aWord, const char* aKey) { return std::strcmp(aWord, aKey) < 0; };
  const char* const* found = std::lower_bound(aTable.begin, aTable.end, aName, before);
  return found != aTable.end && std::strcmp(*found, aName) == 0;
}

// The members of Instance that an accessor get<X> of any member would
// hide, and those that add<X> and remove<X> of an end holding many would.
const char* const kGetters[] = {"getClass", "getObjectID", "getVersion"};
const char* const kManyAccessors[] = {"addListener", "removeListener", "addPointer",
                                      "removePointer"};
// The fields every object reports to the engine.
const char* const kEngineFields[] = {"KovObjectID", "KovVersion"};

// "the class", "the association end": what to rename.
const char* renamed(NameKind aKind) {
  switch (aKind) {
    case NameKind::Model: return "the model";
    case NameKind::Class: return "the class";
    case NameKind::Attribute: return "the attribute";
    case NameKind::Role: return "the association end";
    case NameKind::Association: return "the association";
  }
  return "it";
}

// aProblem, a sentence, with what to do: "...; rename the class."
String withRenaming(const String& aProblem, NameKind aKind) {
  return aProblem.replaceLast(".", "") + "; rename " + renamed(aKind) + ".";
}

const SystemName* find(const SystemNameTable& aTable, const char* aName) {
  auto before = [](const SystemName& anEntry, const char* aKey) {
    return std::strcmp(anEntry.name, aKey) < 0;
  };
  const SystemName* found = std::lower_bound(aTable.begin, aTable.end, aName, before);
  return found != aTable.end && std::strcmp(found->name, aName) == 0 ? found : nullptr;
}

// What makes aName a keyword ("is a C++ keyword."), empty when it is
// none: a word the compilers take for a keyword in every mode, or only in
// GNU's, or only one of them.
String keywordProblem(const String& aName) {
  if (among(std::begin(kSpecialIdentifiers), std::end(kSpecialIdentifiers), aName)) {
    return "is a C++ keyword.";
  }
  const SystemName* keyword = find(compilerKeywords(), aName);
  if (keyword == nullptr) return String();
  const bool everyMode = std::strstr(keyword->header, "c++20") == keyword->header;
  const bool bothCompilers = std::strcmp(keyword->kind, "keyword") == 0;
  if (everyMode && bothCompilers) return "is a C++ keyword.";
  return String("is a ") + (bothCompilers ? String("C++ keyword") : String(keyword->kind)) +
         (everyMode ? String("") : String(" in GNU mode (-std=gnu++20), in which g++ and "
                                          "clang++ compile unless told otherwise")) +
         ".";
}

// Why a class or model named aName would not compile, or be unusable
// beside what db/lib.h declares; empty when it would not clash.
String typeNameClash(const String& aName, NameKind aKind) {
  bool isClass = aKind == NameKind::Class;
  // A generated class or model's own name hides the members it inherits.
  const SystemName* member = find(isClass ? instanceMembers() : modelMembers(), aName);
  if (member != nullptr) {
    return String("would hide the ") + member->kind + " " + member->header + "::" + aName +
           " inside the generated " + (isClass ? "class." : "model.");
  }
  // The model names its classes inside itself, where Model's types come
  // first.
  const SystemName* modelType = isClass ? find(modelMembers(), aName) : nullptr;
  if (modelType != nullptr && std::strcmp(modelType->kind, "type") == 0) {
    return String("is hidden inside the generated model by the type Model::") + aName + ".";
  }
  if (isClass) {
    for (const GeneratedName& generated : kGeneratedClassNames) {
      if (aName == generated.name) return String("is the name of ") + generated.what + ".";
    }
  }
  if (const SystemName* declared = find(systemNames(), aName); declared != nullptr) {
    if (std::strcmp(declared->header, "<built-in>") == 0) {
      return String("is taken by a ") + declared->kind + " the compiler defines.";
    }
    return String("is taken by the ") + declared->kind + " " + aName + " of " +
           declared->header + ", which db/lib.h includes.";
  }
  if (const SystemName* declared = find(cLibraryNames(), aName); declared != nullptr) {
    return String("is taken by the ") + declared->kind + " " + aName + " of " +
           declared->header + ", which applications include with the C library.";
  }
  if (const SystemName* guard = find(includeGuards(), aName.toUpper()); guard != nullptr) {
    return String("would give its header the include guard _") + guard->name + "_H_, a macro " +
           guard->header + " defines already.";
  }
  if (inSorted(hiddenHeaders(), aName)) {
    return String("would make a header ") + aName + ".h, which would be found in place of " +
           "the system's " + aName + ".h by every program that has the generated headers on "
           "its include path.";
  }
  return String();
}

}  // namespace

const char* describe(NameKind aKind) {
  switch (aKind) {
    case NameKind::Model: return "model name";
    case NameKind::Class: return "class name";
    case NameKind::Attribute: return "attribute name";
    case NameKind::Role: return "role name";
    case NameKind::Association: return "association name";
  }
  return "name";
}

bool isIdentifier(const String& aName) {
  const char* text = aName;
  if (*text == '\0' || (*text >= '0' && *text <= '9')) return false;
  for (; *text != '\0'; ++text) {
    char c = *text;
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(c >= '0' && c <= '9') && c != '_') return false;
  }
  return true;
}

bool isKeyword(const String& aName) { return keywordProblem(aName).size() > 0; }

std::vector<const char*> keywords() {
  std::vector<const char*> words(std::begin(kSpecialIdentifiers), std::end(kSpecialIdentifiers));
  const SystemNameTable table = compilerKeywords();
  for (const SystemName* at = table.begin; at != table.end; ++at) words.push_back(at->name);
  return words;
}

bool isLibraryName(const String& aName) {
  return among(std::begin(kLibraryNames), std::end(kLibraryNames), aName);
}

String hiddenMember(const String& aName, bool aMany) {
  for (const char* field : kEngineFields) {
    if (aName == field) return field;
  }
  for (const char* getter : kGetters) {
    if ("get" + aName == getter) return getter;
  }
  if (!aMany) return String();
  for (const char* accessor : kManyAccessors) {
    if ("add" + aName == accessor || "remove" + aName == accessor) return accessor;
  }
  return String();
}

bool isReservedIdentifier(const String& aName) {
  return aName[0] == '_' || std::strstr(aName, "__") != nullptr;
}

String nameProblem(const String& aName, NameKind aKind, bool aMany) {
  String subject = String("The ") + describe(aKind) + " \"" + aName + "\"";
  if (aName.size() == 0) return String("The ") + describe(aKind) + " is empty.";
  if (!isIdentifier(aName)) {
    return subject +
           " is not a C++ identifier: use letters, digits and \"_\", and do not start "
           "with a digit.";
  }
  bool typeName = aKind == NameKind::Model || aKind == NameKind::Class;
  if (typeName) {
    const String keyword = keywordProblem(aName);
    if (keyword.size() > 0) return withRenaming(subject + " " + keyword, aKind);
  }
  if (typeName && isReservedIdentifier(aName)) {
    return subject +
           " is reserved to the compiler and its library: it may not start with \"_\" or hold "
           "\"__\".";
  }
  if (typeName && isLibraryName(aName)) {
    return withRenaming(subject + " is a name of the Kov library.", aKind);
  }
  if (typeName) {
    String clash = typeNameClash(aName, aKind);
    if (clash.size() > 0) return withRenaming(subject + " " + clash, aKind);
  }
  bool memberName = aKind == NameKind::Attribute || aKind == NameKind::Role;
  if (memberName) {
    const String hidden = hiddenMember(aName, aMany);
    if (hidden.size() > 0 && hidden == aName) {
      return withRenaming(subject + " is the field " + hidden +
                              " every persistent class reports to the library.",
                          aKind);
    }
    if (hidden.size() > 0) {
      return withRenaming(subject + " would give its class the accessor " + hidden +
                              ", which would hide the member function " + hidden +
                              " every persistent class has.",
                          aKind);
    }
  }
  // An attribute is a column beside the two every class's table has.
  for (const char* field : kEngineFields) {
    if (aKind == NameKind::Attribute && aName.toUpper() == String(field).toUpper()) {
      return withRenaming(subject + " and the field " + field +
                              " every persistent class has differ only in letter case, which "
                              "the database stores do not tell apart.",
                          aKind);
    }
  }
  return String();
}

}  // namespace zelkor

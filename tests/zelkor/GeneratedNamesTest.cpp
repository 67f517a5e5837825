// Class and model names against what the compiler knows where a generated
// header stands: the names refused with the clash they name, and the proof
// that the ones taken compile.  The proof asks the compiler for every word
// that db/lib.h and its includes hold (every token, macro and header name),
// adds the neighbour of every name the tool's tables refuse (its first
// letter in the other case), generates a class and a model under each of
// those the tool accepts, and compiles the headers as an application
// would, with -Wall -Wextra -Wpedantic as errors and their folder on the
// include path.
#include "support/DesignBuilder.h"
#include "support/SchemaStore.h"

#include <zelkor/generator/CppNames.h>
#include <zelkor/generator/DesignCheck.h>
#include <zelkor/generator/HeaderText.h>
#include <zelkor/generator/SystemNames.h>
#include <zelkor/model/Members.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using kovtest::DesignBuilder;
using kovtest::SchemaStore;
using kovtest::TempDirectory;
using zelkor::NameKind;
using zelkor::nameProblem;

std::string str(const String& aText) { return static_cast<const char*>(aText); }

// What a shell command wrote to its standard output and error, and its
// exit status.
struct Ran {
  std::string output;
  int status;
};

Ran run(const std::string& aCommand) {
  Ran ran{"", -1};
  FILE* pipe = ::popen((aCommand + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return ran;
  char buffer[4096];
  size_t read = 0;
  while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) ran.output.append(buffer, read);
  ran.status = ::pclose(pipe);
  return ran;
}

const std::string kCompiler = KOV_CXX_COMPILER;
const std::string kIncludes =
    std::string("-I") + KOV_SOURCE_DIR + " -I" + KOV_BUILD_INCLUDE_DIR;

// Runs the compiler over a file that includes <db/lib.h> only, with aFlags.
std::string throughLib(const TempDirectory& aWork, const std::string& aFlags) {
  std::string source = aWork.file("lib.cpp");
  kovtest::writeFile(source, "#include <db/lib.h>\n");
  Ran ran = run(kCompiler + " -std=c++20 " + kIncludes + " " + aFlags + " " + source);
  EXPECT_EQ(ran.status, 0) << ran.output.substr(0, 2000);
  return ran.output;
}

bool isReservedWord(const std::string& aWord) {
  return aWord.empty() || aWord[0] == '_' || aWord.find("__") != std::string::npos;
}

// Every word the compiler sees through <db/lib.h>: the identifiers of the
// preprocessed text, the macros, and the names of the headers it reads.
std::set<std::string> wordsOfTheIncludes(const TempDirectory& aWork) {
  std::set<std::string> words;
  std::regex identifier("[A-Za-z_][A-Za-z0-9_]*");
  auto collect = [&](const std::string& aText) {
    for (std::sregex_iterator at(aText.begin(), aText.end(), identifier), end; at != end; ++at) {
      if (!isReservedWord(at->str())) words.insert(at->str());
    }
  };
  collect(throughLib(aWork, "-E -P"));
  collect(throughLib(aWork, "-E -dM"));
  std::string headers = throughLib(aWork, "-M");
  std::regex header("/([A-Za-z_][A-Za-z0-9_]*)\\.h\\b");
  for (std::sregex_iterator at(headers.begin(), headers.end(), header), end; at != end; ++at) {
    if (!isReservedWord((*at)[1].str())) words.insert((*at)[1].str());
  }
  return words;
}

std::set<std::string> namesOf(const zelkor::SystemNameTable& aTable) {
  std::set<std::string> names;
  for (const zelkor::SystemName* at = aTable.begin; at != aTable.end; ++at) names.insert(at->name);
  return names;
}

// Every name the tables refuse for a class or a model: what db/lib.h
// declares, the include guards it defines (in capitals and in small
// letters), the headers it includes, and the members every generated class
// or model inherits.
std::set<std::string> tableNames() {
  std::set<std::string> names = namesOf(zelkor::systemNames());
  for (const std::string& guard : namesOf(zelkor::includeGuards())) {
    names.insert(guard);
    names.insert(str(String(guard.c_str()).toLower()));
  }
  zelkor::WordTable headers = zelkor::hiddenHeaders();
  names.insert(headers.begin, headers.end);
  for (const zelkor::SystemNameTable& members : {zelkor::instanceMembers(),
                                                 zelkor::modelMembers()}) {
    std::set<std::string> more = namesOf(members);
    names.insert(more.begin(), more.end());
  }
  return names;
}

// The name next to aName: its first letter in the other case.
std::string neighbour(const std::string& aName) {
  std::string flipped = aName;
  unsigned char first = static_cast<unsigned char>(flipped[0]);
  flipped[0] = static_cast<char>(std::isupper(first) ? std::tolower(first) : std::toupper(first));
  return flipped;
}

// How many names one compiled model holds.
const size_t kBatch = 400;

// The names of aNames that aKind accepts, in batches of at most kBatch, in
// none of which two names differ only in letter case (their headers would
// have one include guard, which the generator refuses apart).
std::vector<std::vector<std::string>> acceptedInBatches(const std::set<std::string>& aNames,
                                                        NameKind aKind) {
  std::map<std::string, size_t> seen;  // upper case -> names placed
  std::vector<std::vector<std::vector<std::string>>> rounds;
  for (const std::string& name : aNames) {
    if (nameProblem(name.c_str(), aKind).size() > 0) continue;
    size_t round = seen[str(String(name.c_str()).toUpper())]++;
    if (rounds.size() <= round) rounds.emplace_back();
    if (rounds[round].empty() || rounds[round].back().size() == kBatch) {
      rounds[round].emplace_back();
    }
    rounds[round].back().push_back(name);
  }
  std::vector<std::vector<std::string>> batches;
  for (auto& round : rounds) batches.insert(batches.end(), round.begin(), round.end());
  return batches;
}

class GeneratedNamesTest : public ::testing::Test {
protected:
  void SetUp() override { schema.startTransaction(); }
  void TearDown() override {
    if (schema.transactionStarted()) schema.rollback();
  }

  // Writes aText to aDirectory/aName.h.
  static void writeHeader(const std::string& aDirectory, const String& aName,
                          const std::string& aText) {
    kovtest::writeFile(aDirectory + "/" + str(aName) + ".h", aText);
  }

  // A new folder for one batch, with aSource as its use.cpp.
  std::string batchFolder(const std::string& aSource) {
    std::string directory = work.file("batch" + std::to_string(myFolders.size()));
    std::filesystem::create_directory(directory);
    kovtest::writeFile(directory + "/use.cpp", aSource);
    myFolders.push_back(directory);
    return directory;
  }

  // Generates one model holding a class under each of aNames, each with an
  // attribute (whose setter calls change()) and tied to the hub class
  // ZkQuay, which holds it in a vector: every name stands as a type inside
  // another class too.
  void prepareClasses(const std::vector<std::string>& aNames) {
    std::string directory = batchFolder(
        "#include \"ZkHarbour.h\"\n"
        "void zkUse() {\n"
        "  ZkHarbour model;\n"
        "  model.defineModel();\n"
        "}\n");
    ZKModel* model = design.model("ZkHarbour");
    ZKClass* quay = design.addClass(model, "ZkQuay");
    int index = 0;
    for (const std::string& name : aNames) {
      std::string at = std::to_string(index++);
      ZKClass* ship = design.addClass(model, name.c_str());
      design.attribute(ship, "ZkCount", "int");
      design.associate(model, ("ZkBerth" + at).c_str(), quay, {"ZkQuay", "One", "Cascading"},
                       ship, {("ZkShip" + at).c_str(), "Many", "Vector"});
    }
    std::vector<String> problems = zelkor::checkDesign(model);
    EXPECT_TRUE(problems.empty()) << str(problems.front());
    writeHeader(directory, model->getName(), zelkor::modelHeader(model));
    for (ZKClass* klass : zelkor::elementsOf(model->getClasses())) {
      writeHeader(directory, klass->getName(), zelkor::classHeader(klass));
    }
  }

  // Generates a model under each of aNames, each declaring the class ZkHull.
  void prepareModels(const std::vector<std::string>& aNames) {
    std::string source;
    for (const std::string& name : aNames) {
      source += "#include \"" + name + ".h\"\n";
      source += "inline void zkUse_" + name + "() {\n  " + name + " model;\n"
                "  model.defineModel();\n}\n";
    }
    std::string directory = batchFolder(source);
    ZKModel* model = design.model("ZkHarbour");
    ZKClass* hull = design.addClass(model, "ZkHull");
    design.attribute(hull, "ZkLength", "double");
    writeHeader(directory, hull->getName(), zelkor::classHeader(hull));
    for (const std::string& name : aNames) {
      model->setName(name.c_str());
      std::vector<String> problems = zelkor::checkDesign(model);
      EXPECT_TRUE(problems.empty()) << str(problems.front());
      writeHeader(directory, model->getName(), zelkor::modelHeader(model));
    }
  }

  // Compiles every batch, a few at a time, each with its folder on the
  // include path as applications have it; what the compiler said of the
  // batches that did not compile cleanly.
  std::string compileAll() {
    std::string folders;
    for (const std::string& folder : myFolders) folders += folder + "\n";
    kovtest::writeFile(work.file("folders"), folders);
    std::string compile = kCompiler + " -std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic " +
                          "-Werror -I\"$0\" " + kIncludes + " \"$0/use.cpp\" >\"$0/said\" 2>&1 " +
                          "|| echo \"exit status $?\" >>\"$0/said\"";
    Ran ran = run("xargs -P 4 -n 1 sh -c '" + compile + "' <" + work.file("folders"));
    std::string said = ran.status == 0 ? "" : ran.output;
    for (const std::string& folder : myFolders) said += kovtest::readFile(folder + "/said");
    return said;
  }

  TempDirectory work;
  SchemaStore store;
  ZKSchema& schema = store.schema;
  DesignBuilder design{store.schema};

private:
  std::vector<std::string> myFolders;
};

TEST(GeneratedNamesRefusalTest, NamesThatClashAreRefusedWithTheClash) {
  struct Case {
    const char* name;
    NameKind kind;
    std::string problem;
  };
  const std::string lib = ", which db/lib.h includes.";
  const Case cases[] = {
      // Members of every generated class, which its own name would hide.
      {"change", NameKind::Class,
       "The class name \"change\" would hide the member function Instance::change inside the "
       "generated class."},
      {"get", NameKind::Class,
       "The class name \"get\" would hide the member function Instance::get inside the "
       "generated class."},
      {"set", NameKind::Class,
       "The class name \"set\" would hide the member function Instance::set inside the "
       "generated class."},
      {"add", NameKind::Class,
       "The class name \"add\" would hide the member function Instance::add inside the "
       "generated class."},
      {"remove", NameKind::Class,
       "The class name \"remove\" would hide the member function Instance::remove inside the "
       "generated class."},
      {"handle", NameKind::Class,
       "The class name \"handle\" would hide the member function Instance::handle inside the "
       "generated class."},
      {"myVersion", NameKind::Class,
       "The class name \"myVersion\" would hide the data member Instance::myVersion inside the "
       "generated class."},
      {"Factory", NameKind::Class,
       "The class name \"Factory\" is hidden inside the generated model by the type "
       "Model::Factory."},
      {"getInstance", NameKind::Class,
       "The class name \"getInstance\" is the name of the factory every generated class "
       "declares."},
      {"aClass", NameKind::Class,
       "The class name \"aClass\" is the name of the parameter of every generated constructor "
       "and factory."},
      // What db/lib.h brings in.
      {"std", NameKind::Class, "The class name \"std\" is taken by the namespace std of "
                               "bits/c++config.h" + lib},
      {"size_t", NameKind::Class,
       "The class name \"size_t\" is taken by the type size_t of stddef.h" + lib},
      {"FILE", NameKind::Class,
       "The class name \"FILE\" is taken by the type FILE of bits/types/FILE.h" + lib},
      {"EOF", NameKind::Class, "The class name \"EOF\" is taken by the macro EOF of stdio.h" + lib},
      {"NULL", NameKind::Class,
       "The class name \"NULL\" is taken by the macro NULL of stddef.h" + lib},
      {"stdin", NameKind::Class,
       "The class name \"stdin\" is taken by the variable stdin of stdio.h" + lib},
      {"printf", NameKind::Class,
       "The class name \"printf\" is taken by the function printf of stdio.h" + lib},
      {"linux", NameKind::Class,
       "The class name \"linux\" is taken by a macro the compiler defines."},
      // Headers a generated header would stand in for.
      {"stdio", NameKind::Class,
       "The class name \"stdio\" would make a header stdio.h, which would be found in place of "
       "the system's stdio.h that db/lib.h includes."},
      {"pthread", NameKind::Model,
       "The model name \"pthread\" would make a header pthread.h, which would be found in place "
       "of the system's pthread.h that db/lib.h includes."},
      // Members of every generated model.
      {"setVersion", NameKind::Model,
       "The model name \"setVersion\" would hide the member function Model::setVersion inside "
       "the generated model."},
      {"addClass", NameKind::Model,
       "The model name \"addClass\" would hide the member function Model::addClass inside the "
       "generated model."},
      {"defineModel", NameKind::Model,
       "The model name \"defineModel\" would hide the member function Model::defineModel "
       "inside the generated model."},
      // The include guards _X_H_ that a system header defines.
      {"Stddef", NameKind::Class,
       "The class name \"Stddef\" would give its header the include guard _STDDEF_H_, a macro "
       "stddef.h defines already."},
      {"nullptr_t", NameKind::Class,
       "The class name \"nullptr_t\" is taken by the type nullptr_t of stddef.h" + lib},
      {"errno", NameKind::Model,
       "The model name \"errno\" is taken by the macro errno of errno.h" + lib},
      // Reserved to the compiler and its library.
      {"_Car", NameKind::Class,
       "The class name \"_Car\" is reserved to the compiler and its library: it may not start "
       "with \"_\" or hold \"__\"."},
      {"Big__Car", NameKind::Model,
       "The model name \"Big__Car\" is reserved to the compiler and its library: it may not "
       "start with \"_\" or hold \"__\"."},
      // The same words elsewhere are fine.
      {"Change", NameKind::Class, ""},
      {"setVersion", NameKind::Class, ""},
      {"change", NameKind::Model, ""},
      {"printf", NameKind::Attribute, ""},
      {"_count", NameKind::Attribute, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(str(nameProblem(c.name, c.kind)), c.problem) << c.name;
  }
  // Every name of the tables is refused where it clashes.
  std::set<std::string> instance = namesOf(zelkor::instanceMembers());
  std::set<std::string> model = namesOf(zelkor::modelMembers());
  for (const std::string& name : tableNames()) {
    bool member = instance.count(name) > 0 || model.count(name) > 0;
    if (!member || instance.count(name) > 0) {
      EXPECT_NE(nameProblem(name.c_str(), NameKind::Class).size(), 0) << name;
    }
    if (!member || model.count(name) > 0) {
      EXPECT_NE(nameProblem(name.c_str(), NameKind::Model).size(), 0) << name;
    }
  }
}

TEST_F(GeneratedNamesTest, EveryAcceptedNameNearTheTablesCompiles) {
  std::set<std::string> names = wordsOfTheIncludes(work);
  for (const std::string& name : tableNames()) names.insert(neighbour(name));
  std::map<NameKind, size_t> generated;
  for (NameKind kind : {NameKind::Class, NameKind::Model}) {
    for (const std::vector<std::string>& accepted : acceptedInBatches(names, kind)) {
      generated[kind] += accepted.size();
      if (kind == NameKind::Class) {
        prepareClasses(accepted);
      } else {
        prepareModels(accepted);
      }
      schema.rollback();
      schema.startTransaction();
    }
  }
  EXPECT_EQ(compileAll().substr(0, 4000), "");
  // The proof stands on thousands of names, not on a compiler that saw few.
  EXPECT_GT(generated[NameKind::Class], 2000u);
  EXPECT_GT(generated[NameKind::Model], 2000u);
}

}  // namespace

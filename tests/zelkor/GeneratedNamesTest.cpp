// Class and model names against what the compiler knows where a generated
// header stands: the names refused with the clash they name, and the proof
// that the ones taken compile.  The proof asks the compiler for every word
// that db/lib.h and its includes hold (every token, macro and header name),
// adds the neighbour of every name the tool's tables refuse (its first
// letter in the other case), generates a class and a model under each of
// those the tool accepts, and compiles the headers as an application
// would: after the C library's headers, with -Wall -Wextra -Wpedantic as
// errors and their folder on the include path, in the standard's language
// mode and in GNU's.  The same proof stands for designs whose names are
// next to names that meet inside a design (DesignView.h).
#include "support/DesignBuilder.h"
#include "support/SchemaStore.h"

#include <zelkor/generator/CppNames.h>
#include <zelkor/generator/DesignCheck.h>
#include <zelkor/generator/DesignView.h>
#include <zelkor/generator/HeaderText.h>
#include <zelkor/generator/SystemNames.h>
#include <zelkor/model/Members.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <tuple>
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
// The language modes the generated headers compile in: the standard's, and
// GNU's (CMake's default), which defines more macros (linux, unix).
const char* const kStandards[] = {"c++20", "gnu++20"};
// Included before the generated headers, as applications do: the C
// library through its C++ headers, which take string.h, signal.h, math.h
// and the others from the include path, where a generated header of that
// name would be found first.
const std::string kSystemHeaders =
    "#include <cassert>\n#include <cctype>\n#include <cerrno>\n#include <cfenv>\n"
    "#include <cfloat>\n#include <cinttypes>\n#include <climits>\n#include <clocale>\n"
    "#include <cmath>\n#include <csetjmp>\n#include <csignal>\n#include <cstdarg>\n"
    "#include <cstddef>\n#include <cstdint>\n#include <cstdio>\n#include <cstdlib>\n"
    "#include <cstring>\n#include <ctime>\n#include <cuchar>\n#include <cwchar>\n"
    "#include <cwctype>\n";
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
  // Each run of [A-Za-z_][A-Za-z0-9_]*, scanned by hand: the preprocessed
  // text is megabytes, which std::regex takes seconds over.
  auto collect = [&](const std::string& aText) {
    auto starts = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    auto goesOn = [&](char c) { return starts(c) || (c >= '0' && c <= '9'); };
    for (size_t at = 0; at < aText.size();) {
      if (!starts(aText[at])) {
        ++at;
        continue;
      }
      size_t end = at + 1;
      while (end < aText.size() && goesOn(aText[end])) ++end;
      std::string word = aText.substr(at, end - at);
      if (!isReservedWord(word)) words.insert(word);
      at = end;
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
// letters), the headers it includes, the members every generated class
// or model inherits, and the compilers' keywords.
std::set<std::string> tableNames() {
  std::set<std::string> names = namesOf(zelkor::systemNames());
  std::set<std::string> keywords = namesOf(zelkor::compilerKeywords());
  names.insert(keywords.begin(), keywords.end());
  std::set<std::string> cLibrary = namesOf(zelkor::cLibraryNames());
  names.insert(cLibrary.begin(), cLibrary.end());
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
// have one include guard, which the generator refuses apart), or one is the
// other followed by "_" and more, letter case aside (the stores name the
// indices, procedures and packages of a class's table that way, and the
// generator refuses such names beside each other as well).
std::vector<std::vector<std::string>> acceptedInBatches(const std::set<std::string>& aNames,
                                                        NameKind aKind) {
  struct Round {
    std::set<std::string> names;     // in capitals
    std::set<std::string> prefixes;  // what comes before each "_" of them
    std::vector<std::vector<std::string>> batches;
  };
  std::vector<Round> rounds;
  for (const std::string& name : aNames) {
    if (nameProblem(name.c_str(), aKind).size() > 0) continue;
    std::string upper = str(String(name.c_str()).toUpper());
    std::vector<std::string> prefixes;
    for (size_t at = upper.find('_', 1); at != std::string::npos; at = upper.find('_', at + 1)) {
      prefixes.push_back(upper.substr(0, at));
    }
    auto meets = [&](const Round& aRound) {
      if (aRound.names.count(upper) > 0 || aRound.prefixes.count(upper) > 0) return true;
      return std::any_of(prefixes.begin(), prefixes.end(),
                         [&](const std::string& each) { return aRound.names.count(each) > 0; });
    };
    auto round = std::find_if_not(rounds.begin(), rounds.end(), meets);
    if (round == rounds.end()) round = rounds.insert(rounds.end(), Round());
    round->names.insert(upper);
    round->prefixes.insert(prefixes.begin(), prefixes.end());
    if (round->batches.empty() || round->batches.back().size() == kBatch) {
      round->batches.emplace_back();
    }
    round->batches.back().push_back(name);
  }
  std::vector<std::vector<std::string>> batches;
  for (Round& round : rounds) {
    batches.insert(batches.end(), round.batches.begin(), round.batches.end());
  }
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

  // A new folder for one batch, with aSource as its use.cpp, after the
  // system headers an application includes first.
  std::string batchFolder(const std::string& aSource) {
    std::string directory = work.file("batch" + std::to_string(myFolders.size()));
    std::filesystem::create_directory(directory);
    kovtest::writeFile(directory + "/use.cpp", kSystemHeaders + aSource);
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

  // Generates the headers of a model "ZkYard" that aBuild designs into a
  // new folder, whose use.cpp defines the model and calls every accessor
  // of every class, its inherited ones included, as an application would;
  // the folder, and what the generator's check says of the design.
  struct Prepared {
    std::string folder;
    std::vector<String> problems;
  };
  Prepared prepareDesign(const std::function<void(DesignBuilder&, ZKModel*)>& aBuild) {
    ZKModel* model = design.model("ZkYard");
    aBuild(design, model);
    std::vector<String> problems = zelkor::checkDesign(model);
    std::string source =
        "#include \"ZkYard.h\"\n"
        "inline void zkUse() {\n  ZkYard model;\n  model.defineModel();\n}\n";
    std::vector<ZKClass*> classes = zelkor::elementsOf(model->getClasses());
    for (ZKClass* klass : classes) source += accessorCalls(klass);
    std::string directory = batchFolder(source);
    writeHeader(directory, model->getName(), zelkor::modelHeader(model));
    for (ZKClass* klass : classes) {
      writeHeader(directory, klass->getName(), zelkor::classHeader(klass));
    }
    return {directory, problems};
  }

  // A function that calls every accessor aClass has and inherits.
  static std::string accessorCalls(ZKClass* aClass) {
    std::string name = str(aClass->getName());
    std::string text = "inline void zkCall_" + name + "(" + name + "* o) {\n  (void)o;\n";
    for (ZKClass* at = aClass; at != nullptr; at = at->getSuperClass()) {
      for (const zelkor::DesignMember& member : zelkor::membersOf(at)) {
        std::string called = str(member.name);
        text += "  (void)o->get" + called + "();\n";
        text += member.many ? "  o->add" + called + "({});\n  o->remove" + called + "({});\n"
                            : "  o->set" + called + "({});\n";
      }
    }
    return text + "}\n";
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

  // Compiles the use.cpp of each of aFolders in each of aStandards (both
  // language modes by default), a few at a time, each with its folder on
  // the include path as applications have it; what the compiler said, by
  // folder and mode ("" where it compiled cleanly).
  std::map<std::pair<std::string, std::string>, std::string> compile(
      const std::vector<std::string>& aFolders,
      const std::vector<std::string>& aStandards =
          std::vector<std::string>(std::begin(kStandards), std::end(kStandards))) {
    std::string jobs;
    for (const std::string& folder : aFolders) {
      for (const std::string& standard : aStandards) jobs += folder + " " + standard + "\n";
    }
    kovtest::writeFile(work.file("jobs"), jobs);
    std::string said = "\"$0/said-$1\"";
    std::string compile = kCompiler + " -std=$1 -fsyntax-only -Wall -Wextra -Wpedantic " +
                          "-Werror -I\"$0\" " + kIncludes + " \"$0/use.cpp\" >" + said +
                          " 2>&1 || echo \"exit status $?\" >>" + said;
    Ran ran = run("xargs -P 4 -n 2 sh -c '" + compile + "' <" + work.file("jobs"));
    EXPECT_EQ(ran.status, 0) << ran.output;
    std::map<std::pair<std::string, std::string>, std::string> results;
    for (const std::string& folder : aFolders) {
      for (const std::string& standard : aStandards) {
        results[{folder, standard}] = kovtest::readFile(folder + "/said-" + standard);
      }
    }
    return results;
  }

  // compile() of every batch in aStandard: what the compiler said where it
  // did not compile cleanly.
  std::string compileAll(const std::string& aStandard) {
    std::string said;
    for (const auto& [batch, text] : compile(myFolders, {aStandard})) said += text;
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
  const std::string lib = ", which db/lib.h includes; rename the class.";
  auto header = [](const std::string& aKind, const std::string& aName) {
    return "The " + aKind + " name \"" + aName + "\" would make a header " + aName +
           ".h, which would be found in place of the system's " + aName +
           ".h by every program that has the generated headers on its include path; rename "
           "the " + aKind + ".";
  };
  auto gnuKeyword = [](const std::string& aKind, const std::string& aName) {
    return "The " + aKind + " name \"" + aName + "\" is a C++ keyword in GNU mode "
           "(-std=gnu++20), in which g++ and clang++ compile unless told otherwise; rename the " +
           aKind + ".";
  };
  const Case cases[] = {
      // Members of every generated class, which its own name would hide.
      {"change", NameKind::Class,
       "The class name \"change\" would hide the member function Instance::change inside the "
       "generated class; rename the class."},
      {"get", NameKind::Class,
       "The class name \"get\" would hide the member function Instance::get inside the "
       "generated class; rename the class."},
      {"set", NameKind::Class,
       "The class name \"set\" would hide the member function Instance::set inside the "
       "generated class; rename the class."},
      {"add", NameKind::Class,
       "The class name \"add\" would hide the member function Instance::add inside the "
       "generated class; rename the class."},
      {"remove", NameKind::Class,
       "The class name \"remove\" would hide the member function Instance::remove inside the "
       "generated class; rename the class."},
      {"handle", NameKind::Class,
       "The class name \"handle\" would hide the member function Instance::handle inside the "
       "generated class; rename the class."},
      {"myVersion", NameKind::Class,
       "The class name \"myVersion\" would hide the data member Instance::myVersion inside the "
       "generated class; rename the class."},
      {"Factory", NameKind::Class,
       "The class name \"Factory\" is hidden inside the generated model by the type "
       "Model::Factory; rename the class."},
      {"getInstance", NameKind::Class,
       "The class name \"getInstance\" is the name of the factory every generated class "
       "declares; rename the class."},
      {"aClass", NameKind::Class,
       "The class name \"aClass\" is the name of the parameter of every generated constructor "
       "and factory; rename the class."},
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
       "The class name \"linux\" is taken by a macro the compiler defines; rename the class."},
      // What the C library's headers declare beside db/lib.h.
      {"trunc", NameKind::Class,
       "The class name \"trunc\" is taken by the function trunc of bits/mathcalls.h, which "
       "applications include with the C library; rename the class."},
      {"index", NameKind::Model,
       "The model name \"index\" is taken by the function index of strings.h, which "
       "applications include with the C library; rename the model."},
      {"signal", NameKind::Class,
       "The class name \"signal\" is taken by the function signal of signal.h, which "
       "applications include with the C library; rename the class."},
      // What g++ alone declares there: glibc's _Float128 functions.
      {"sqrtf128", NameKind::Class,
       "The class name \"sqrtf128\" is taken by the declaration sqrtf128 of bits/mathcalls.h, "
       "which applications include with the C library; rename the class."},
      // Headers a generated header would stand in for: those db/lib.h
      // includes, and every other header of the C and C++ libraries.
      {"stdio", NameKind::Class, header("class", "stdio")},
      {"pthread", NameKind::Model, header("model", "pthread")},
      {"string", NameKind::Class, header("class", "string")},
      {"poll", NameKind::Model, header("model", "poll")},
      {"cxxabi", NameKind::Class, header("class", "cxxabi")},
      {"xmmintrin", NameKind::Class, header("class", "xmmintrin")},
      // Members of every generated model.
      {"setVersion", NameKind::Model,
       "The model name \"setVersion\" would hide the member function Model::setVersion inside "
       "the generated model; rename the model."},
      {"addClass", NameKind::Model,
       "The model name \"addClass\" would hide the member function Model::addClass inside the "
       "generated model; rename the model."},
      {"defineModel", NameKind::Model,
       "The model name \"defineModel\" would hide the member function Model::defineModel "
       "inside the generated model; rename the model."},
      // The include guards _X_H_ that a system header defines.
      {"Stddef", NameKind::Class,
       "The class name \"Stddef\" would give its header the include guard _STDDEF_H_, a macro "
       "stddef.h defines already; rename the class."},
      {"nullptr_t", NameKind::Class,
       "The class name \"nullptr_t\" is taken by the type nullptr_t of stddef.h" + lib},
      {"errno", NameKind::Model,
       "The model name \"errno\" is taken by the macro errno of errno.h, which db/lib.h "
       "includes; rename the model."},
      // Keywords: of the standard, and of GNU's mode alone.
      {"while", NameKind::Model,
       "The model name \"while\" is a C++ keyword; rename the model."},
      {"typeof", NameKind::Class, gnuKeyword("class", "typeof")},
      {"typeof", NameKind::Model, gnuKeyword("model", "typeof")},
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

// The proof, for class names and for model names, in each language mode,
// in parts: part p of kParts generates and compiles the batches p,
// p + kParts, ..., so that all the parts together compile every batch and
// none runs for minutes.
const int kParts = 4;

class GeneratedNamesInModeTest
    : public GeneratedNamesTest,
      public ::testing::WithParamInterface<std::tuple<NameKind, const char*, int>> {};

TEST_P(GeneratedNamesInModeTest, EveryAcceptedNameNearTheTablesCompiles) {
  auto [kind, standard, part] = GetParam();
  std::set<std::string> names = wordsOfTheIncludes(work);
  for (const std::string& name : tableNames()) names.insert(neighbour(name));
  size_t generated = 0;
  size_t batches = 0;
  size_t mine = 0;
  for (const std::vector<std::string>& accepted : acceptedInBatches(names, kind)) {
    generated += accepted.size();
    if (batches++ % kParts != static_cast<size_t>(part)) continue;
    ++mine;
    if (kind == NameKind::Class) {
      prepareClasses(accepted);
    } else {
      prepareModels(accepted);
    }
    schema.rollback();
    schema.startTransaction();
  }
  EXPECT_EQ(compileAll(standard).substr(0, 4000), "");
  // The proof stands on thousands of names, not on a compiler that saw few,
  // and each part compiles some of them.
  EXPECT_GT(generated, 2000u);
  EXPECT_GT(mine, 0u) << batches << " batches";
}

INSTANTIATE_TEST_SUITE_P(
    Names, GeneratedNamesInModeTest,
    ::testing::Combine(::testing::Values(NameKind::Class, NameKind::Model),
                       ::testing::ValuesIn(kStandards), ::testing::Range(0, kParts)),
    [](const ::testing::TestParamInfo<std::tuple<NameKind, const char*, int>>& aCase) {
      // "Class_c20_part0" for the first part of class names in -std=c++20:
      // a test's name takes no "+".
      std::string name = std::get<0>(aCase.param) == NameKind::Class ? "Class_" : "Model_";
      for (const char* at = std::get<1>(aCase.param); *at != '\0'; ++at) {
        if (*at != '+') name += *at;
      }
      return name + "_part" + std::to_string(std::get<2>(aCase.param));
    });

}  // namespace

// Names next to names that meet inside a design: a class named like an
// accessor that a class holding it, its subclass or itself would have.
// The design of the neighbours passes the checks and compiles, every
// accessor called; each design that meets is refused and, as GCC tells,
// does not compile.
TEST_F(GeneratedNamesTest, DesignsNextToMeetingNamesCompileAndMeetingOnesDoNot) {
  // aHolder --Link-- aHeld, with the ends Ra (aHolder's, one) and Rb
  // (aHeld's, many): aHolder has myRb, getRb, addRb, removeRb; aHeld has
  // myRa, getRa, setRa.
  auto link = [](const std::string& aHolder, const std::string& aHeld, const std::string& aTag) {
    return [=](DesignBuilder& d, ZKModel* m) {
      d.associate(m, ("Link" + aTag).c_str(), d.addClass(m, aHolder.c_str()),
                  {("Ra" + aTag).c_str(), "One", "Cascading"}, d.addClass(m, aHeld.c_str()),
                  {("Rb" + aTag).c_str(), "Many", "List"});
    };
  };
  // aClass (Val) below aSuperClass.
  auto below = [](const std::string& aClass, const std::string& aSuperClass) {
    return [=](DesignBuilder& d, ZKModel* m) {
      d.attribute(d.addClass(m, aClass.c_str(), d.addClass(m, aSuperClass.c_str())), "Val",
                  "int");
    };
  };
  // aClass below Middle, below Base (Val).
  auto inheriting = [](const std::string& aClass) {
    return [=](DesignBuilder& d, ZKModel* m) {
      ZKClass* base = d.addClass(m, "Base");
      d.attribute(base, "Val", "int");
      d.addClass(m, aClass.c_str(), d.addClass(m, "Middle", base));
    };
  };
  using Build = std::function<void(DesignBuilder&, ZKModel*)>;
  const std::vector<Build> neighbours = {
      link("A1", "setRb1", "1"),    link("addRa2", "B2", "2"),    link("removeRa3", "B3", "3"),
      link("A4", "GetRb4", "4"),    link("A5", "getRb5s", "5"),   link("A6", "getrb6", "6"),
      below("A7", "addVal"),        below("A8", "Val"),
      [](DesignBuilder& d, ZKModel* m) {
        ZKClass* base = d.addClass(m, "Base9");
        d.attribute(base, "Val9", "int");
        d.addClass(m, "addVal9", d.addClass(m, "Middle9", base));
      },
      // Members named Instance above a subclass, whose own factory
      // getInstance(Class*) stands beside their getInstance().
      [](DesignBuilder& d, ZKModel* m) {
        ZKClass* base = d.addClass(m, "Base11");
        d.attribute(base, "Instance", "int");
        d.addClass(m, "Leaf11", d.addClass(m, "Middle11", base));
        ZKClass* holder = d.addClass(m, "Holder12");
        d.addClass(m, "Sub12", holder);
        d.associate(m, "Link12", d.addClass(m, "Part12"), {"Instance", "One", "Cascading"},
                    holder, {"Holders", "Many", "List"});
      },
      // Names the stores would take for one, apart from each other.
      [](DesignBuilder& d, ZKModel* m) {
        d.attribute(d.addClass(m, "Sib10"), "Val", "int");
        d.attribute(d.addClass(m, "sib10x"), "val", "int");
        ZKClass* book = d.addClass(m, "Book10");
        d.associate(m, "Near10", book, {"Neighbour", "Many", "List"}, book,
                    {"Neighbours", "Many", "List"});
      }};
  Prepared accepted = prepareDesign([&](DesignBuilder& d, ZKModel* m) {
    for (const Build& build : neighbours) build(d, m);
  });
  EXPECT_TRUE(accepted.problems.empty()) << str(accepted.problems.front());

  struct Meeting {
    const char* what;
    Build build;
  };
  const Meeting meetings[] = {
      {"B named getRb", link("A", "getRb", "")},
      {"B named addRb", link("A", "addRb", "")},
      {"B named removeRb", link("A", "removeRb", "")},
      {"B named myRb", link("A", "myRb", "")},
      {"A named setRa", link("setRa", "B", "")},
      {"A named getRa", link("getRa", "B", "")},
      {"A named myRa", link("myRa", "B", "")},
      {"A : getVal", below("A", "getVal")},
      {"A : setVal", below("A", "setVal")},
      {"A : myVal", below("A", "myVal")},
      {"getVal : Middle : Base (Val)", inheriting("getVal")},
      {"setVal : Middle : Base (Val)", inheriting("setVal")},
  };
  std::vector<std::string> folders{accepted.folder};
  for (const Meeting& meeting : meetings) {
    schema.rollback();
    schema.startTransaction();
    Prepared refused = prepareDesign(meeting.build);
    EXPECT_EQ(refused.problems.size(), 1u) << meeting.what;
    folders.push_back(refused.folder);
  }
  std::map<std::pair<std::string, std::string>, std::string> said = compile(folders);
  for (const char* standard : kStandards) {
    EXPECT_EQ(said[std::make_pair(accepted.folder, std::string(standard))], "") << standard;
#if defined(__GNUC__) && !defined(__clang__)
    for (size_t i = 0; i < std::size(meetings); ++i) {
      EXPECT_NE(said[std::make_pair(folders[i + 1], std::string(standard))], "")
          << meetings[i].what << ", " << standard;
    }
#endif
  }
}

// A keyword stands in an attribute's or an association end's members only
// inside other names (myclass, gettypeof, addtypeof): every word the
// compilers take for a keyword, in either mode, compiles as an attribute
// and as an end of either plurality, every accessor called.
TEST_F(GeneratedNamesTest, KeywordsAsAttributesAndEndsCompileInBothModes) {
  const std::vector<const char*> keywords = zelkor::keywords();
  ASSERT_NE(std::find_if(keywords.begin(), keywords.end(),
                         [](const char* aWord) { return std::string(aWord) == "typeof"; }),
            keywords.end());
  Prepared design = prepareDesign([&](DesignBuilder& d, ZKModel* m) {
    ZKClass* values = d.addClass(m, "ZkValues");
    ZKClass* far = d.addClass(m, "ZkFar");
    ZKClass* near = d.addClass(m, "ZkNear");
    int index = 0;
    for (const char* keyword : keywords) {
      const std::string at = std::to_string(index++);
      d.attribute(values, keyword, "int");
      // The end named keyword is a member of ZkNear, holding one or many.
      const bool many = index % 2 == 0;
      const std::string end = "ZkEnd" + at;
      d.associate(m, ("ZkLink" + at).c_str(), far,
                  {keyword, many ? "Many" : "One", many ? "List" : "Cascading"}, near,
                  {end.c_str(), many ? "One" : "Many", many ? "Cascading" : "List"});
    }
  });
  EXPECT_TRUE(design.problems.empty()) << str(design.problems.front());
  for (const auto& [folderAndMode, said] : compile({design.folder})) {
    EXPECT_EQ(said.substr(0, 4000), "") << folderAndMode.second;
  }
}

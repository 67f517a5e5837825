// What the generator refuses, with the words it shows: names that cannot
// stand in C++, classes and associations that clash, broken superclass
// chains and association ends, and members of one class that would share a
// name.
#include "support/DesignBuilder.h"
#include "support/SchemaStore.h"
#include "support/StoreSpaces.h"

#include <zelkor/generator/CppNames.h>
#include <zelkor/generator/DesignCheck.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using kovtest::DesignBuilder;
using kovtest::EndSpec;
using kovtest::SchemaStore;
using kovtest::kAccessNames;
using kovtest::kIndexNames;
using kovtest::kObjectNames;
using zelkor::NameKind;
using zelkor::nameProblem;

// Builds a std::string from String's const char* conversion, so that EXPECT_EQ compares the texts
// rather than two pointers and prints both sides when they differ.
std::string str(const String& aText) { return static_cast<const char*>(aText); }

// Each case pairs a name and the kind it is given as with the exact sentence nameProblem returns.
// The same name can pass under one kind and fail under another: "class" is refused for a class but
// accepted for an attribute. The one-argument calls here check an end that holds one; the calls
// after the loop pass true for an end that holds many.
TEST(CppNamesTest, NamesTheGeneratedCodeCannotUse) {
  struct Case {
    const char* name;
    NameKind kind;
    // The expected sentence, exactly; an empty string means the name is accepted.
    std::string problem;
  };
  // The table follows the order of the checks: the empty name, what is no identifier (a leading
  // digit, a space, a non-ASCII letter, a quote), keywords, library names, accessors that would
  // hide members, and letter-case twins of the two columns.
  const Case cases[] = {
      {"Vehicle", NameKind::Class, ""},
      {"_plate2", NameKind::Attribute, ""},
      {"", NameKind::Class, "The class name is empty."},
      {"2Door", NameKind::Class,
       "The class name \"2Door\" is not a C++ identifier: use letters, digits and \"_\", and "
       "do not start with a digit."},
      {"Car Park", NameKind::Model,
       "The model name \"Car Park\" is not a C++ identifier: use letters, digits and \"_\", "
       "and do not start with a digit."},
      {"Größe", NameKind::Attribute,
       "The attribute name \"Größe\" is not a C++ identifier: use letters, digits and \"_\", "
       "and do not start with a digit."},
      {"a\"b", NameKind::Association,
       "The association name \"a\"b\" is not a C++ identifier: use letters, digits and "
       "\"_\", and do not start with a digit."},
      {"class", NameKind::Class, "The class name \"class\" is a C++ keyword; rename the class."},
      {"final", NameKind::Class, "The class name \"final\" is a C++ keyword; rename the class."},
      // A member or an association stands only inside other names or a
      // string: myclass, getnew, "xor".
      {"xor", NameKind::Role, ""},
      {"class", NameKind::Attribute, ""},
      {"new", NameKind::Association, ""},
      {"Instance", NameKind::Class,
       "The class name \"Instance\" is a name of the Kov library; rename the class."},
      {"Model", NameKind::Model,
       "The model name \"Model\" is a name of the Kov library; rename the model."},
      {"Kov", NameKind::Class, "The class name \"Kov\" is a name of the Kov library; rename the class."},
      {"String", NameKind::Class,
       "The class name \"String\" is a name of the Kov library; rename the class."},
      // Members may share a name with a library type: myString is fine.
      {"String", NameKind::Attribute, ""},
      {"Class", NameKind::Attribute,
       "The attribute name \"Class\" would give its class the accessor getClass, which would "
       "hide the member function getClass every persistent class has; rename the attribute."},
      {"Version", NameKind::Role,
       "The role name \"Version\" would give its class the accessor getVersion, which would "
       "hide the member function getVersion every persistent class has; rename the association "
       "end."},
      {"KovObjectID", NameKind::Attribute,
       "The attribute name \"KovObjectID\" is the field KovObjectID every persistent class "
       "reports to the library; rename the attribute."},
      // getX and setX hide nothing of these; addX and removeX of an end
      // holding many hide addListener, removePointer ...
      {"Instance", NameKind::Attribute, ""},
      {"Listener", NameKind::Attribute, ""},
      {"Pointer", NameKind::Role, ""},
      // Beside the two columns every class's table has.
      {"kovobjectid", NameKind::Attribute,
       "The attribute name \"kovobjectid\" and the field KovObjectID every persistent class "
       "has differ only in letter case, which the database stores do not tell apart; rename the "
       "attribute."},
      {"KOVVERSION", NameKind::Attribute,
       "The attribute name \"KOVVERSION\" and the field KovVersion every persistent class has "
       "differ only in letter case, which the database stores do not tell apart; rename the "
       "attribute."},
      {"kovobjectid", NameKind::Role, ""},
  };
  // Compared as whole strings, so a changed word or full stop in a message fails here as well as
  // in the design tests below.
  for (const Case& c : cases) {
    // The streamed name labels the failing case; for the empty name the label is blank, and the
    // expected text identifies the case instead.
    EXPECT_EQ(str(nameProblem(c.name, c.kind)), c.problem) << c.name;
  }
  // An end that holds many has addX and removeX as well.
  EXPECT_EQ(str(nameProblem("Listener", NameKind::Role, true)),
            "The role name \"Listener\" would give its class the accessor addListener, which "
            "would hide the member function addListener every persistent class has; rename the "
            "association end.");
  // The same role name passes in the table as an end holding one, because getPointer and
  // setPointer hide nothing; only an end holding many gets addPointer.
  EXPECT_EQ(str(nameProblem("Pointer", NameKind::Role, true)),
            "The role name \"Pointer\" would give its class the accessor addPointer, which "
            "would hide the member function addPointer every persistent class has; rename the "
            "association end.");
  // addInstance and removeInstance hide nothing even on an end holding many, so "Instance" stays
  // accepted with both pluralities.
  EXPECT_EQ(str(nameProblem("Instance", NameKind::Role, true)), "");
}

// Every type that the public headers db/lib.h brings in (and the headers
// they include) declare at namespace scope is a library name, so that a new
// header cannot slip past the generator's check; a public header that
// generated code does not see (db/StoreNames.h, for the drivers) takes no
// name from a design.
TEST(CppNamesTest, EveryTypeOfThePublicHeadersIsALibraryName) {
  // Matches only a line that starts with class or struct at its first column, optionally after a
  // template head whose parameter list holds no ">" and an optional KOV_API. Indented (nested)
  // types and "enum class" lines are not matched. Forward declarations ending in ";" are matched
  // like definitions. The group captures the type's name.
  std::regex declaration(R"(^(?:template\s*<[^>]*>\s*)?(?:class|struct)\s+(?:KOV_API\s+)?([A-Za-z_]\w*)\s*[:{;]?)");
  // Only angle-bracket includes of a header directly in db/ are followed; a quoted include or a
  // header in a subfolder of db/ is not read.
  std::regex include(R"(^#include <db/(\w+\.h)>)");
  // A set, so a type declared in several headers, or forward-declared more than once, is reported
  // once, and the names print sorted.
  std::set<std::string> missing;
  // Headers already queued. lib.h is seeded here so that a header including it back is not read a
  // second time.
  std::set<std::string> headers{"lib.h"};
  // Headers still to read, taken from the back; the order of reading does not affect the result.
  std::vector<std::string> pending{"lib.h"};
  // Counts every matched declaration line, repeats included; only its size is checked.
  int seen = 0;
  // Ends once every db/ header reachable from lib.h through includes has been read.
  while (!pending.empty()) {
    const std::string header = pending.back();
    pending.pop_back();
    // db/Version.h is made in the build folder; it declares no type.
    std::ifstream in(std::string(KOV_SOURCE_DIR) + "/db/" + header);
    std::string line;
    while (std::getline(in, line)) {
      std::smatch match;
      if (std::regex_search(line, match, include)) {
        // insert reports true only the first time a header is seen, so each header is queued at
        // most once and include cycles end.
        if (headers.insert(match[1].str()).second) pending.push_back(match[1].str());
        // An include line is never a declaration, so it is not tested against the other pattern.
        continue;
      }
      if (!std::regex_search(line, match, declaration)) continue;
      ++seen;
      // Only names the generator does not already know as library names are collected; the
      // captured group is the bare type name.
      if (!zelkor::isLibraryName(match[1].str().c_str())) missing.insert(match[1].str());
    }
  }
  // Guards against a wrong source path or a broken pattern: with no file opened, missing stays
  // empty and the last check would pass alone, but seen would stay at 0.
  EXPECT_GT(seen, 50);
  // StoreNames.h must not be reachable from lib.h by any chain of includes, or its types would
  // have to be library names too.
  EXPECT_EQ(headers.count("StoreNames.h"), 0u);
  // Lists every unknown type at once, so a new header's names can all be added in one go.
  EXPECT_TRUE(missing.empty()) << "not known as library names: " << ::testing::PrintToString(missing);
}

// A design built in a model "Fleet" and the problems the check finds.
struct DesignCase {
  // Passed to SCOPED_TRACE, so a failing EXPECT_EQ names the case it came from.
  const char* what;
  // Receives the fixture's builder and a fresh model named "Fleet" with nothing in it yet.
  std::function<void(DesignBuilder&, ZKModel*)> build;
  // Compared with checkDesign's result as whole vectors: the count, the texts and their order must
  // all match; an empty vector means the design passes.
  std::vector<std::string> problems;
};

// A class named aName with an int attribute of each of someAttributes.
void intAttributes(DesignBuilder& aDesign, ZKModel* aModel, const char* aName,
                   std::initializer_list<const char*> someAttributes) {
  // The class is added to the model, and each attribute is added to it as an int in the order
  // given; the letter-case and parameter-name cases use it.
  ZKClass* made = aDesign.addClass(aModel, aName);
  for (const char* attribute : someAttributes) aDesign.attribute(made, attribute, "int");
}

// Every design lives inside a transaction on the schema and is rolled back, so no test and no case
// sees the classes another one made.
class DesignCheckTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The transaction starts before the model is made, so the rollback takes the model away too.
    schema.startTransaction();
    model = design.model("Fleet");
  }
  void TearDown() override {
    // Rolls back only when a transaction is open, which also covers a transaction left open by
    // expectProblems's last case.
    if (schema.transactionStarted()) schema.rollback();
  }

  // Turns checkDesign's problem texts for the current model into std::strings, keeping their
  // order.
  std::vector<std::string> problems() {
    std::vector<std::string> texts;
    for (const String& problem : zelkor::checkDesign(model)) texts.push_back(str(problem));
    return texts;
  }

  // The size N is deduced from the array, so each test passes its case table without a count.
  template <size_t N>
  void expectProblems(const DesignCase (&someCases)[N]) {
    for (const DesignCase& c : someCases) {
      SCOPED_TRACE(c.what);
      // Undoes the previous case, or SetUp's model on the first pass, before the next case is
      // built.
      schema.rollback();
      schema.startTransaction();
      // A new "Fleet" model is needed, because the rollback removed the one made before; model now
      // points at it.
      model = design.model("Fleet");
      c.build(design, model);
      // The case's whole list of problems is compared, so one extra or missing problem fails the
      // case named by the trace.
      EXPECT_EQ(problems(), c.problems);
    }
  }

  // Declared first on purpose: members are built in declaration order, and schema and design read
  // store.schema, which must already exist when they are built.
  SchemaStore store;
  ZKSchema& schema = store.schema;
  DesignBuilder design{store.schema};
  // Replaced for every case by expectProblems; the single-design tests use the one SetUp made.
  ZKModel* model = nullptr;
};

// A design that touches each feature without a clash: an abstract superclass (the fourth argument
// is true), a subclass, one attribute name in two unrelated classes, an association and an
// association of a class with itself.
TEST_F(DesignCheckTest, ASoundDesignHasNoProblems) {
  ZKClass* vehicle = design.addClass(model, "Vehicle", nullptr, true);
  ZKClass* car = design.addClass(model, "Car", vehicle);
  ZKClass* owner = design.addClass(model, "Owner");
  // The same attribute name in Vehicle and in the unrelated Owner is no clash; only classes above
  // or below each other share members.
  design.attribute(vehicle, "Name", "String", 20);
  design.attribute(owner, "Name", "String", 20);
  design.attribute(car, "Seats", "int");
  // Each end is given as {role name, plurality, third value}; for an end holding one the third is
  // its rule (Cascading, Restricted), for one holding many its holder (List, Vector), as the
  // refused cases below show.
  design.associate(model, "Ownership", owner, {"Owner", "One", "Cascading"}, vehicle,
                   {"Vehicles", "Many", "Vector"});
  design.associate(model, "Referral", owner, {"Referrer", "One", "Restricted"}, owner,
                   {"Referred", "Many", "List"});
  // Expects no problem at all, not merely no refusal.
  EXPECT_EQ(problems(), std::vector<std::string>{});
}

// One case per refusal, each expecting its exact messages. Where a design breaks two rules, both
// messages are expected in the order checkDesign returns them.
TEST_F(DesignCheckTest, RefusedDesigns) {
  const DesignCase cases[] = {
      {"a model name that is no identifier",
       [](DesignBuilder&, ZKModel* m) { m->setName("My Fleet"); },
       {"The model name \"My Fleet\" is not a C++ identifier: use letters, digits and \"_\", "
        "and do not start with a digit."}},
      {"a class named like a library type",
       [](DesignBuilder& d, ZKModel* m) { d.addClass(m, "Selection"); },
       {"The class name \"Selection\" is a name of the Kov library; rename the class."}},
      {"a class named like a function of the C library",
       [](DesignBuilder& d, ZKModel* m) { d.addClass(m, "printf"); },
       {"The class name \"printf\" is taken by the function printf of stdio.h, which db/lib.h "
        "includes; rename the class."}},
      {"a model named like the accessor of one of its classes",
       [](DesignBuilder& d, ZKModel* m) {
         // The model is renamed after it is made, to the name of the member that the model would
         // get for its class Car.
         m->setName("getCarClass");
         d.addClass(m, "Car");
       },
       {"The model \"getCarClass\" would have the member getCarClass of the class \"Car\" under "
        "its own name; rename the model or the class."}},
      {"a class named like an accessor of its own",
       [](DesignBuilder& d, ZKModel* m) {
         // The attribute Name gives the class the setter setName, which is the class's own name;
         // the association's ends Owner and Owned add members that clash with nothing, so only the
         // one message is expected.
         ZKClass* owner = d.addClass(m, "setName");
         d.attribute(owner, "Name", "String", 30);
         d.associate(m, "Ownership", owner, {"Owner", "One", "Cascading"}, owner,
                     {"Owned", "Many", "List"});
       },
       {"The class \"setName\" would have the member setName of the attribute \"Name\" under "
        "its own name; rename one of them."}},
      {"two classes of one name",
       [](DesignBuilder& d, ZKModel* m) {
         // Two classes with the same name give one message, not one for each class.
         d.addClass(m, "Car");
         d.addClass(m, "Car");
       },
       {"Two classes are named \"Car\"; rename one of them."}},
      {"class names that differ in letter case",
       [](DesignBuilder& d, ZKModel* m) {
         // Names differing only in letter case are refused because both headers would get one
         // upper-case include guard, _CAR_H_.
         d.addClass(m, "Car");
         d.addClass(m, "CAR");
       },
       {"The class names \"Car\" and \"CAR\" differ only in letter case: both headers would "
        "use the include guard _CAR_H_; rename one of them."}},
      {"a class named like its model",
       [](DesignBuilder& d, ZKModel* m) { d.addClass(m, "FLEET"); },
       {"The class name \"FLEET\" is the model's name but for letter case: both headers "
        "would use the include guard _FLEET_H_; rename the class or the model."}},
      {"a superclass cycle",
       [](DesignBuilder& d, ZKModel* m) {
         // A, B and C are built as a valid chain first; setting A's superclass to B closes the
         // loop A : B : A. C hangs below the cycle and is not reported.
         ZKClass* a = d.addClass(m, "A");
         ZKClass* b = d.addClass(m, "B", a);
         d.addClass(m, "C", b);
         // The expected message starts its chain at A, the class whose superclass closed the loop.
         a->setSuperClass(b);
       },
       {"The superclasses of class \"A\" form a cycle: A : B : A."}},
      {"a superclass of another model",
       [](DesignBuilder& d, ZKModel* m) {
         // d.model("Other") makes a second model beside "Fleet"; Base belongs to it, so Car's
         // superclass comes from another model.
         ZKClass* elsewhere = d.addClass(d.model("Other"), "Base");
         d.addClass(m, "Car", elsewhere);
       },
       {"Class \"Car\": its superclass \"Base\" is not a class of this model."}},
      {"an attribute of an unknown type and a String of negative length",
       [](DesignBuilder& d, ZKModel* m) {
         // One class breaking two attribute rules gives two messages, in the order the attributes
         // were added.
         ZKClass* car = d.addClass(m, "Car");
         d.attribute(car, "Seats", "integer");
         // A maximum length of -1 is refused; the sound design above uses 20.
         d.attribute(car, "Plate", "String", -1);
       },
       {"Class \"Car\": the attribute \"Seats\" has the type \"integer\", which is none of "
        "String, int, unsigned int, long, unsigned long, float, double, bool, Timestamp and "
        "Blob.",
        "Class \"Car\": the String attribute \"Plate\" has a negative maximum length (-1)."}},
      {"an attribute named like one of Instance's members",
       [](DesignBuilder& d, ZKModel* m) { d.attribute(d.addClass(m, "Car"), "ObjectID", "int"); },
       {"Class \"Car\": The attribute name \"ObjectID\" would give its class the accessor "
        "getObjectID, which would hide the member function getObjectID every persistent class "
        "has; rename the attribute."}},
      {"unknown plurality, holder and rule",
       [](DesignBuilder& d, ZKModel* m) {
         // Two associations with one bad value in each of their four ends: the plurality Few, the
         // rule Loose and the holders Set and Array. The messages list Car's ends before Owner's.
         ZKClass* car = d.addClass(m, "Car");
         ZKClass* owner = d.addClass(m, "Owner");
         // The end named Owner is reported under Class "Car", because it is the member through
         // which Car holds its Owner.
         d.associate(m, "Ownership", owner, {"Owner", "Few", "Cascading"}, car,
                     {"Cars", "Many", "Set"});
         d.associate(m, "Driving", owner, {"Driver", "One", "Loose"}, car,
                     {"Driven", "Many", "Array"});
       },
       {"Class \"Car\": the end \"Owner\" of the association \"Ownership\" has the plurality "
        "\"Few\"; it must be One or Many.",
        "Class \"Car\": the end \"Driver\" of the association \"Driving\" has the rule "
        "\"Loose\"; it must be Cascading or Restricted.",
        "Class \"Owner\": the end \"Cars\" of the association \"Ownership\" is kept in a "
        "\"Set\"; it must be a List or a Vector.",
        "Class \"Owner\": the end \"Driven\" of the association \"Driving\" is kept in an "
        "\"Array\"; it must be a List or a Vector."}},
      {"an association with one end",
       [](DesignBuilder& d, ZKModel* m) {
         ZKClass* car = d.addClass(m, "Car");
         ZKAssociation* half =
             d.associate(m, "Half", car, {"A", "One", "Cascading"}, car, {"B", "Many", "List"});
         // getRoles().at(1) is the second end given to associate, Driven by B's side; removing it
         // leaves the association with one end.
         ZKRole* second = half->getRoles().at(1);
         // With one end left, the message reads "1 ends" as the check writes it.
         second->remove();
       },
       {"Class \"Car\": the association \"Half\" has 1 ends; an association joins two."}},
      {"an association to a class of another model",
       [](DesignBuilder& d, ZKModel* m) {
         // The association belongs to "Fleet", but its second end leads to a class of the model
         // "Other".
         ZKClass* car = d.addClass(m, "Car");
         ZKClass* stranger = d.addClass(d.model("Other"), "Stranger");
         d.associate(m, "Link", car, {"Car", "One", "Cascading"}, stranger,
                     {"Strangers", "Many", "List"});
       },
       {"Class \"Car\": the association \"Link\" leads to the class \"Stranger\" of another "
        "model."}},
      {"association names used twice, or by a class while one end holds one",
       [](DesignBuilder& d, ZKModel* m) {
         // Both associations are named Owner, and a class Owner exists beside them; only the
         // duplicate association name is reported.
         ZKClass* car = d.addClass(m, "Car");
         ZKClass* owner = d.addClass(m, "Owner");
         d.associate(m, "Owner", owner, {"Holder", "One", "Cascading"}, car,
                     {"Cars", "Many", "List"});
         d.associate(m, "Owner", owner, {"Driver", "One", "Cascading"}, car,
                     {"Driven", "Many", "List"});
       },
       {"Two associations are named \"Owner\"; rename one of them."}},
      {"an attribute and an association end of one name",
       [](DesignBuilder& d, ZKModel* m) {
         // The end named Owner is a member of Car, which holds the Owner through it, so it meets
         // Car's attribute Owner.
         ZKClass* car = d.addClass(m, "Car");
         ZKClass* owner = d.addClass(m, "Owner");
         d.attribute(car, "Owner", "String", 30);
         d.associate(m, "Ownership", owner, {"Owner", "One", "Cascading"}, car,
                     {"Cars", "Many", "List"});
       },
       {"Class \"Car\": the attribute \"Owner\" and the association end \"Owner\" of the "
        "association \"Ownership\" would be two members named \"Owner\"; rename one of them."}},
      {"an attribute its superclass has too",
       [](DesignBuilder& d, ZKModel* m) {
         // The subclass repeats its superclass's attribute; the message names the inherited
         // attribute with its class and the subclass's own one without.
         ZKClass* vehicle = d.addClass(m, "Vehicle");
         ZKClass* car = d.addClass(m, "Car", vehicle);
         d.attribute(vehicle, "Plate", "String", 12);
         d.attribute(car, "Plate", "String", 12);
       },
       {"Class \"Car\": the attribute \"Plate\" of class \"Vehicle\" and the attribute "
        "\"Plate\" would be two members named \"Plate\"; rename one of them."}},
      {"a self-association whose ends share a name",
       [](DesignBuilder& d, ZKModel* m) {
         // In a class's association with itself both ends are members of the same class, so two
         // ends named Friend meet.
         ZKClass* person = d.addClass(m, "Person");
         d.associate(m, "Friends", person, {"Friend", "Many", "List"}, person,
                     {"Friend", "Many", "List"});
       },
       {"Class \"Person\": the association end \"Friend\" of the association \"Friends\" and "
        "the association end \"Friend\" of the association \"Friends\" would be two members "
        "named \"Friend\"; rename one of them."}},
      // Names the database stores take for one.
      {"attributes of one class that differ only in letter case",
       [](DesignBuilder& d, ZKModel* m) { intAttributes(d, m, "Shelf", {"Val", "val"}); },
       {"The attribute \"Val\" of class \"Shelf\" and the attribute \"val\" of class \"Shelf\" "
        "differ only in letter case, which the database stores do not tell apart; rename one of them."}},
      {"an attribute that differs from an inherited one only in letter case",
       [](DesignBuilder& d, ZKModel* m) {
         // WineRack sits two levels below Shelf, under Rack, so the letter-case check covers
         // inherited attributes at any depth.
         ZKClass* shelf = d.addClass(m, "Shelf");
         ZKClass* rack = d.addClass(m, "WineRack", d.addClass(m, "Rack", shelf));
         d.attribute(shelf, "Width", "int");
         d.attribute(rack, "WIDTH", "int");
       },
       {"The attribute \"Width\" of class \"Shelf\" and the attribute \"WIDTH\" of class "
        "\"WineRack\" differ only in letter case, which the database stores do not tell "
        "apart; rename one of them."}},
      {"associations, or an association and a class, that differ only in letter case",
       [](DesignBuilder& d, ZKModel* m) {
         // Holds and holds each have an end holding one and so get no link table. The association
         // book has two ends holding many, so its link table meets the table of the class Book.
         ZKClass* shelf = d.addClass(m, "Shelf");
         ZKClass* book = d.addClass(m, "Book");
         d.associate(m, "Holds", shelf, {"Shelf", "One", "Cascading"}, book,
                     {"Books", "Many", "List"});
         d.associate(m, "holds", shelf, {"Holder", "One", "Cascading"}, book,
                     {"Held", "Many", "List"});
         // Only the association whose ends both hold many is reported against the class; Holds and
         // holds are reported against each other.
         d.associate(m, "book", shelf, {"Reader", "Many", "List"}, book,
                     {"Read", "Many", "List"});
       },
       {"The association \"Holds\" and the association \"holds\" differ only in letter case, "
        "which the database stores do not tell apart; rename one of them.",
        "The link table of the association \"book\", whose ends both hold many, and the table "
        "of the class \"Book\" would bear names that differ only in letter case, which the "
        "database stores do not tell apart; rename the association or the class."}},
      {"the ends of an association that differ only in letter case, or not at all",
       [](DesignBuilder& d, ZKModel* m) {
         // Near joins Book to itself with ends that differ only in letter case. Keeps gives both
         // ends one name although each end belongs to a different class; the check refuses it all
         // the same.
         ZKClass* book = d.addClass(m, "Book");
         ZKClass* shelf = d.addClass(m, "Shelf");
         d.associate(m, "Near", book, {"Neighbour", "Many", "List"}, book,
                     {"neighbour", "Many", "List"});
         d.associate(m, "Keeps", shelf, {"Keeper", "Many", "List"}, book,
                     {"Keeper", "Many", "List"});
       },
       {"The association end \"Neighbour\" and the association end \"neighbour\" of the "
        "association \"Near\" differ only in letter case, which the database stores do not "
        "tell apart; rename one of them.",
        "The two ends of the association \"Keeps\" are both named \"Keeper\"; rename one of them."}},
  };
  // Runs the cases one after another, each on a fresh model.
  expectProblems(cases);
}

// A member named N gives its class myN, getN and setN (or addN and removeN
// for an end that holds many).  In A--B with the ends Ra (A's, one) and Rb
// (B's, many), A holds B through Rb and B holds A through Ra.
TEST_F(DesignCheckTest, NamesThatMeetInsideADesign) {
  // Both classes are new in every case, so each case names its own A and B; Ra is the end holding
  // one and Rb the end holding many.
  auto link = [](DesignBuilder& d, ZKModel* m, const char* anA, const char* aB) {
    d.associate(m, "Link", d.addClass(m, anA), {"Ra", "One", "Cascading"}, d.addClass(m, aB),
                {"Rb", "Many", "List"});
  };
  // aHolder is the class that gets the member; aName is both that member's name and the name of
  // the class it holds.
  auto holds = [](const std::string& aHolder, const std::string& aName,
                  const std::string& aMember) {
    return "The class \"" + aHolder + "\" would have the member " + aName + " of " + aMember +
           " under the name of the class \"" + aName + "\" that it holds; rename one of them.";
  };
  // The descriptions as the messages give them; rb is the member of A, ra the member of B.
  const std::string rb = "the association end \"Rb\" of the association \"Link\"";
  const std::string ra = "the association end \"Ra\" of the association \"Link\"";
  // aSub inherits the attribute Val from aBase and so gets myVal, getVal and setVal.
  auto inherits = [](DesignBuilder& d, ZKModel* m, const char* aBase, const char* aSub) {
    d.attribute(d.addClass(m, aSub, d.addClass(m, aBase)), "Val", "int");
  };
  // The subclass in every case built with inherits is A, so "A" is fixed here.
  auto superClass = [](const std::string& aName) {
    return "The class \"A\" would have the member " + aName + " of the attribute \"Val\" "
           "under the name of its superclass \"" + aName + "\"; rename one of them.";
  };
  // The attribute sits in Base, two levels above aSub, with Middle between them.
  auto below = [](DesignBuilder& d, ZKModel* m, const char* aSub) {
    ZKClass* base = d.addClass(m, "Base");
    d.attribute(base, "Val", "int");
    d.addClass(m, aSub, d.addClass(m, "Middle", base));
  };
  // The subclass is named after a member it inherits from Base through Middle.
  auto ownName = [](const std::string& aName) {
    return "The class \"" + aName + "\" would have the member " + aName +
           " of the attribute \"Val\" of class \"Base\" under its own name; rename one of them.";
  };
  // The generic lambdas become std::function objects of DesignCase; they capture the helpers by
  // reference, and the helpers outlive the table because all of them belong to this test.
  const DesignCase cases[] = {
      // A class named like a member of the class that holds it.
      {"B named getRb", [&](auto& d, auto m) { link(d, m, "A", "getRb"); },
       {holds("A", "getRb", rb)}},
      {"B named addRb", [&](auto& d, auto m) { link(d, m, "A", "addRb"); },
       {holds("A", "addRb", rb)}},
      {"B named removeRb", [&](auto& d, auto m) { link(d, m, "A", "removeRb"); },
       {holds("A", "removeRb", rb)}},
      {"B named myRb", [&](auto& d, auto m) { link(d, m, "A", "myRb"); },
       {holds("A", "myRb", rb)}},
      {"A named setRa", [&](auto& d, auto m) { link(d, m, "setRa", "B"); },
       {holds("B", "setRa", ra)}},
      {"A named getRa", [&](auto& d, auto m) { link(d, m, "getRa", "B"); },
       {holds("B", "getRa", ra)}},
      {"A named myRa", [&](auto& d, auto m) { link(d, m, "myRa", "B"); },
       {holds("B", "myRa", ra)}},
      {"a holder's inherited member",
       [](DesignBuilder& d, ZKModel* m) {
         // Base's attribute Val reaches A by inheritance, and A holds the class named getVal
         // through Rb, so the inherited getVal meets the held class's name.
         ZKClass* base = d.addClass(m, "Base");
         d.attribute(base, "Val", "int");
         d.associate(m, "Link", d.addClass(m, "A", base), {"Ra", "One", "Cascading"},
                     d.addClass(m, "getVal"), {"Rb", "Many", "List"});
       },
       {holds("A", "getVal", "the attribute \"Val\" of class \"Base\"")}},
      // A superclass named like a member of its subclass.
      {"A : getVal", [&](auto& d, auto m) { inherits(d, m, "getVal", "A"); },
       {superClass("getVal")}},
      {"A : setVal", [&](auto& d, auto m) { inherits(d, m, "setVal", "A"); },
       {superClass("setVal")}},
      {"A : myVal", [&](auto& d, auto m) { inherits(d, m, "myVal", "A"); },
       {superClass("myVal")}},
      {"A : addRb",
       [](DesignBuilder& d, ZKModel* m) {
         // A's superclass is named addRb, and A gets addRb from the end Rb that holds many B.
         d.associate(m, "Link", d.addClass(m, "A", d.addClass(m, "addRb")),
                     {"Ra", "One", "Cascading"}, d.addClass(m, "B"), {"Rb", "Many", "List"});
       },
       {"The class \"A\" would have the member addRb of " + rb +
        " under the name of its superclass \"addRb\"; rename one of them."}},
      // A subclass named like a member it inherits.
      {"getVal : Middle : Base(Val)", [&](auto& d, auto m) { below(d, m, "getVal"); },
       {ownName("getVal")}},
      {"setVal : Middle : Base(Val)", [&](auto& d, auto m) { below(d, m, "setVal"); },
       {ownName("setVal")}},
      // The neighbours, which meet nothing.
      {"B named setRb, a many end having no setter",
       [&](auto& d, auto m) { link(d, m, "A", "setRb"); }, {}},
      {"A named addRa, a one end having no adder",
       [&](auto& d, auto m) { link(d, m, "addRa", "B"); }, {}},
      {"B named GetRb", [&](auto& d, auto m) { link(d, m, "A", "GetRb"); }, {}},
      {"B named getRbs", [&](auto& d, auto m) { link(d, m, "A", "getRbs"); }, {}},
      {"A : addVal", [&](auto& d, auto m) { inherits(d, m, "addVal", "A"); }, {}},
      {"addVal : Middle : Base(Val)", [&](auto& d, auto m) { below(d, m, "addVal"); }, {}},
  };
  // The last six cases are near misses and must give no problem: a many end has no setter, a one
  // end no adder, an attribute no adder, and C++ names differ by letter case or one letter.
  expectProblems(cases);
}

// The SQL stores compose names of their own from the design's (views,
// indices, procedures, packages, one-end columns, upgrade copies); two that
// come out alike, letter case aside, in one set of names a store keeps
// apart make the store fail to open the model.
TEST_F(DesignCheckTest, NamesTheStoresComposeMustDiffer) {
  // The end holding one, whose column and index sit in B's table.
  const std::string ra = "the association end \"Ra\" of the association \"Link\"";
  // A --Link-- B: B holds one A (Ra), in the column Ra_Link with the
  // index B_Link; A holds many B (Rb).
  auto link = [](DesignBuilder& d, ZKModel* m, const char* anA, const char* aB) {
    d.associate(m, "Link", d.addClass(m, anA), {"Ra", "One", "Cascading"}, d.addClass(m, aB),
                {"Rb", "Many", "List"});
  };
  // Car with the subclass Van, beside aClass.
  auto besideCar = [](bool anAbstract, const char* aClass) {
    // Copies both arguments into the returned lambda, which runs after besideCar has returned;
    // aClass points to a string literal, which lives for the whole run.
    return [=](DesignBuilder& d, ZKModel* m) {
      // Van makes Car a class with a subclass, which gives Car the view that the neighbour case
      // without subclasses does not have.
      d.addClass(m, "Van", d.addClass(m, "Car", nullptr, anAbstract));
      d.addClass(m, aClass);
    };
  };
  // aWhat of the class Car against the table of the class aName.
  auto carAnd = [](const std::string& aWhat, const std::string& aName,
                   const std::string& aSpaces) {
    // The message for a name composed from Car that equals the table name of the class aName in
    // the set of names aSpaces.
    return aWhat + " of the class \"Car\" and the table of the class \"" + aName +
           "\" would both be named " + aName + " among " + aSpaces +
           "; rename the class \"Car\" or the class \"" + aName + "\".";
  };
  // Crate holds many Box through anAssociation and many Top_Box through
  // Shelf.
  auto crate = [](DesignBuilder& d, ZKModel* m, const char* anAssociation) {
    // The index names come out alike on purpose: association Shelf_Top with role Box and
    // association Shelf with role Top_Box both join to Shelf_Top_Box. The stores keep these apart,
    // so the cases that use this expect nothing.
    ZKClass* crate = d.addClass(m, "Crate");
    d.associate(m, anAssociation, crate, {"Lid", "One", "Cascading"}, d.addClass(m, "Lid"),
                {"Box", "Many", "List"});
    d.associate(m, "Shelf", crate, {"Bin", "One", "Cascading"}, d.addClass(m, "Bin"),
                {"Top_Box", "Many", "List"});
  };
  // P's one-to-one Twin with itself, whose second end's index is P_Twin_Left,
  // beside Q --anAssociation-- P, which P holds one of.
  auto twin = [](DesignBuilder& d, ZKModel* m, const char* anAssociation) {
    // Twin joins P to itself one to one, so both its ends put a column and an index in P's table.
    ZKClass* p = d.addClass(m, "P");
    d.associate(m, "Twin", p, {"Left", "One", "Cascading"}, p, {"Right", "One", "Cascading"});
    // Q's end is held by P, so its index is named P plus "_" plus anAssociation; with Twin_Left
    // that is P_Twin_Left.
    d.associate(m, anAssociation, d.addClass(m, "Q"), {"Q", "One", "Cascading"}, p,
                {"Ps", "Many", "List"});
  };
  const DesignCase cases[] = {
      {"Car_C beside the view of Car", besideCar(false, "Car_C"),
       {carAnd("The view", "Car_C", kObjectNames)}},
      {"car_c beside the view of Car", besideCar(false, "car_c"),
       {"The view of the class \"Car\" and the table of the class \"car_c\" would be named "
        "Car_C and car_c, one name among " + kObjectNames +
            "; rename the class \"Car\" or the class \"car_c\"."}},
      {"Car_pk beside Car", besideCar(false, "Car_pk"),
       {carAnd("The primary key index", "Car_pk", kAccessNames)}},
      {"Car_kovn beside Car", besideCar(false, "Car_kovn"),
       {carAnd("The copy an upgrade makes of the table", "Car_kovn", kObjectNames)}},
      {"Car_insert beside Car", besideCar(false, "Car_insert"),
       {carAnd("The stored procedure \"Car_insert\"", "Car_insert",
               "the tables, views and stored procedures of a SQL Server database")}},
      {"Car_pkg beside Car", besideCar(false, "Car_pkg"),
       {carAnd("The Oracle package", "Car_pkg",
               "the tables, views, sequences and packages of an Oracle schema")}},
      {"a class named like the stores' own table", besideCar(false, "KovModel"),
       {"The stores' own table \"kovmodel\" and the table of the class \"KovModel\" would be "
        "named kovmodel and KovModel, one name among " + kObjectNames +
            "; rename the class \"KovModel\".",
        "The stores' own index \"kovmodel_pk\" and the primary key index of the class "
        "\"KovModel\" would be named kovmodel_pk and KovModel_pk, one name among " + kIndexNames +
        "; rename the class \"KovModel\"."}},
      {"a class named like the stores' own package", besideCar(false, "oid"),
       {"The stores' own package \"oid\" and the table of the class \"oid\" would both be "
        "named oid among the tables, views, sequences and packages of an Oracle schema; rename "
        "the class \"oid\"."}},
      {"B_Link beside the index of Link in B",
       [&](DesignBuilder& d, ZKModel* m) {
         // Link gives B's table the column Ra_Link and the index B_Link.
         link(d, m, "A", "B");
         // A table named B_Link then meets that index in the set of names kAccessNames.
         d.addClass(m, "B_Link");
       },
       {"The index of " + ra + " in the table of the class \"B\" and the table of the class "
        "\"B_Link\" would both be named B_Link among " + kAccessNames +
            "; rename the class \"B\", the association \"Link\" or the class \"B_Link\"."}},
      {"the indices Shelf_Top_Rack of Shelf (Top_Rack) and Shelf_Top (Rack)",
       [](DesignBuilder& d, ZKModel* m) {
         // The index of Top_Rack in Shelf is "Shelf" + "_" + "Top_Rack", and that of Rack in
         // Shelf_Top is "Shelf_Top" + "_" + "Rack": both come to Shelf_Top_Rack.
         ZKClass* box = d.addClass(m, "Box");
         d.associate(m, "Top_Rack", box, {"Box", "One", "Cascading"}, d.addClass(m, "Shelf"),
                     {"Shelves", "Many", "List"});
         d.associate(m, "Rack", box, {"Crate", "One", "Cascading"}, d.addClass(m, "Shelf_Top"),
                     {"Tops", "Many", "List"});
       },
       {"The index of the association end \"Box\" of the association \"Top_Rack\" in the "
        "table of the class \"Shelf\" and the index of the association end \"Crate\" of the "
        "association \"Rack\" in the table of the class \"Shelf_Top\" would both be named "
        "Shelf_Top_Rack among " + kIndexNames +
            "; rename the class \"Shelf\", the association \"Top_Rack\", the class "
            "\"Shelf_Top\" or the association \"Rack\"."}},
      {"the second index of a class's one-to-one with itself",
       [&](DesignBuilder& d, ZKModel* m) { twin(d, m, "Twin_Left"); },
       {"The index of the association end \"Left\" of the association \"Twin\" in the table "
        "of the class \"P\" and the index of the association end \"Q\" of the association "
        "\"Twin_Left\" in the table of the class \"P\" would both be named P_Twin_Left among " +
        kIndexNames +
            "; rename the class \"P\", the association \"Twin\" or the association "
            "\"Twin_Left\"."}},
      {"the link table's indices beside classes",
       [](DesignBuilder& d, ZKModel* m) {
         // Both ends hold many, so Stock gets a link table; its primary key index Stock_pk and its
         // index for the end Racks, Stock_Racks, each meet a class's table.
         d.associate(m, "Stock", d.addClass(m, "Item"), {"Items", "Many", "List"},
                     d.addClass(m, "Rack"), {"Racks", "Many", "Vector"});
         d.addClass(m, "Stock_pk");
         d.addClass(m, "Stock_Racks");
       },
       {"The table of the class \"Stock_Racks\" and the index of the association end "
        "\"Racks\" of the association \"Stock\" in its table would both be named Stock_Racks "
        "among " + kAccessNames +
            "; rename the class \"Stock_Racks\", the association \"Stock\" or the "
            "association end \"Racks\" of the association \"Stock\".",
        "The table of the class \"Stock_pk\" and the primary key index of the association "
        "\"Stock\" would both be named Stock_pk among " + kAccessNames +
            "; rename the class \"Stock_pk\" or the association \"Stock\"."}},
      {"an attribute named like a one-end column",
       [&](DesignBuilder& d, ZKModel* m) {
         ZKClass* b = d.addClass(m, "B");
         d.associate(m, "Link", d.addClass(m, "A"), {"Ra", "One", "Cascading"}, b,
                     {"Rb", "Many", "List"});
         // C inherits the column Ra_Link from B's table, so the clash is found among C's columns,
         // where the attribute ra_link differs from it only in letter case.
         d.attribute(d.addClass(m, "C", b), "ra_link", "int");
       },
       {"The column of " + ra + " of class \"B\" and the column of the attribute \"ra_link\" "
        "would be named Ra_Link and ra_link, one name among the columns of the table C; rename " +
            ra + " of class \"B\" or the attribute \"ra_link\"."}},
      {"an attribute named like the parameter of another",
       [](DesignBuilder& d, ZKModel* m) { intAttributes(d, m, "Box", {"Val", "Val_p"}); },
       {"The column of the attribute \"Val_p\" and the parameter of the column of the "
        "attribute \"Val\" in the Oracle package \"Box_pkg\" would both be named Val_p among "
        "the names inside the Oracle package Box_pkg, where a column hides the parameter of "
        "its name; rename the attribute \"Val_p\" or the attribute \"Val\"."}},
      // The neighbours, which the stores keep apart.
      {"two ends whose association and role give one name",
       [&](DesignBuilder& d, ZKModel* m) { crate(d, m, "Shelf_Top"); }, {}},
      {"two ends whose association and role differ in letter case",
       [&](DesignBuilder& d, ZKModel* m) { crate(d, m, "Shelf_top"); }, {}},
      {"Car_C beside Car without subclasses",
       [](DesignBuilder& d, ZKModel* m) {
         // Car without a subclass has no view, so Car_C meets nothing.
         d.addClass(m, "Car");
         d.addClass(m, "Car_C");
       },
       {}},
      {"Car_pk, Car_kovn, Car_pkg and Car_insert beside an abstract Car",
       [](DesignBuilder& d, ZKModel* m) {
         // With Car abstract, none of these four names meets anything composed from Car, so no
         // problem is expected.
         d.addClass(m, "Van", d.addClass(m, "Car", nullptr, true));
         // One class for each name, all in the same model.
         for (const char* name : {"Car_pk", "Car_kovn", "Car_pkg", "Car_insert"}) {
           d.addClass(m, name);
         }
       },
       {}},
      {"Car_Cs and Car_pks beside Car", besideCar(false, "Car_Cs"), {}},
      {"an attribute Ra_Links beside the column Ra_Link",
       [&](DesignBuilder& d, ZKModel* m) {
         // A name one letter longer than the column Ra_Link is a different name.
         ZKClass* b = d.addClass(m, "B");
         d.associate(m, "Link", d.addClass(m, "A"), {"Ra", "One", "Cascading"}, b,
                     {"Rb", "Many", "List"});
         // Added to B itself, whose table holds the column Ra_Link.
         d.attribute(b, "Ra_Links", "int");
       },
       {}},
      {"the attributes Val and Val_q",
       [](DesignBuilder& d, ZKModel* m) { intAttributes(d, m, "Box", {"Val", "Val_q"}); },
       {}},
      {"a one-to-one of a class with itself beside Twin_Lefts",
       [&](DesignBuilder& d, ZKModel* m) { twin(d, m, "Twin_Lefts"); },
       {}},
  };
  // These cases also run in the order given, each on its own model.
  expectProblems(cases);
}

// A name a store cannot make: longer than a store takes (an Access
// database 64 characters), or a column Oracle takes under no name, even
// quoted; each says which store and what to rename.
TEST_F(DesignCheckTest, NamesAStoreCannotMakeAreRefusedNamingTheStore) {
  // A class of 29 characters holding one end of an association named
  // anAssociation: its index is the class, "_" and the association.
  auto longIndex = [](const char* anAssociation) {
    // Copies anAssociation into the lambda, which expectProblems calls after longIndex has
    // returned.
    return [=](DesignBuilder& d, ZKModel* m) {
      // The class WarehouseShelvingUnitsAndBins has 29 characters. With the association
      // StockKeepingAssignmentsOfTheWarehouse40 (39) the index is 29 + 1 + 39 = 69 characters;
      // with StockKeepingAssignmentsOfTheWareho (34) it is 29 + 1 + 34 = 64, which is the most
      // accepted.
      d.associate(m, anAssociation, d.addClass(m, "Keeper"), {"Keeper", "One", "Cascading"},
                  d.addClass(m, "WarehouseShelvingUnitsAndBins"), {"Bins", "Many", "List"});
    };
  };
  // Each refusal names the store and says what to rename; the near misses after it expect nothing.
  const DesignCase cases[] = {
      {"an index of 69 characters", longIndex("StockKeepingAssignmentsOfTheWarehouse40"),
       {"The index of the association end \"Keeper\" of the association "
        "\"StockKeepingAssignmentsOfTheWarehouse40\" in the table of the class "
        "\"WarehouseShelvingUnitsAndBins\" would be named "
        "WarehouseShelvingUnitsAndBins_StockKeepingAssignmentsOfTheWarehouse40, 69 characters "
        "long, more than the stores take (Access 64 characters); shorten the class "
        "\"WarehouseShelvingUnitsAndBins\" or the association "
        "\"StockKeepingAssignmentsOfTheWarehouse40\" so that it has at most 64."}},
      {"an attribute rowid", [](DesignBuilder& d, ZKModel* m) { intAttributes(d, m, "Box", {"rowid"}); },
       {"The column of the attribute \"rowid\" would be named rowid, which an Oracle table "
        "takes for no column, quoted or not; rename the attribute \"rowid\"."}},
      // No table holds it, but the view of the class does, over no table.
      {"an attribute rowid of an abstract class with only an abstract class below",
       [](DesignBuilder& d, ZKModel* m) {
         // Both classes are abstract, so no table holds rowid, but the view of Shape still has the
         // column and is refused.
         ZKClass* shape = d.addClass(m, "Shape", nullptr, true);
         d.attribute(shape, "rowid", "int");
         d.addClass(m, "Polygon", shape, true);
       },
       {"The column of the attribute \"rowid\" in the view of the class \"Shape\" would be "
        "named rowid, which an Oracle table takes for no column, quoted or not; rename the "
        "attribute \"rowid\"."}},
      // The neighbours.
      {"an index of 64 characters", longIndex("StockKeepingAssignmentsOfTheWareho"), {}},
      {"an attribute rowid of an abstract class without a class below",
       [](DesignBuilder& d, ZKModel* m) {
         // An abstract class with nothing below it gives no message for rowid: the neighbour of
         // the case before.
         d.attribute(d.addClass(m, "Shape", nullptr, true), "rowid", "int");
       },
       {}},
      {"an attribute rowids", [](DesignBuilder& d, ZKModel* m) { intAttributes(d, m, "Box", {"rowids"}); },
       {}},
      {"a class rowid", [](DesignBuilder& d, ZKModel* m) { d.addClass(m, "Rowid"); }, {}},
  };
  // Only the name rowid is refused: the attribute rowids and the class Rowid both pass.
  expectProblems(cases);
}

// memberClash takes a class, a member name and the member being named; it returns the description
// of another member of that name in the class, its superclasses or its subclasses, or an empty
// text when there is none.
TEST_F(DesignCheckTest, AMemberNameIsCheckedAgainstTheClassesAboveAndBelow) {
  ZKClass* vehicle = design.addClass(model, "Vehicle");
  ZKClass* car = design.addClass(model, "Car", vehicle);
  ZKClass* owner = design.addClass(model, "Owner");
  ZKAttribute* plate = design.attribute(vehicle, "Plate", "String", 12);
  design.attribute(car, "Seats", "int");
  ZKAssociation* ownership = design.associate(model, "Ownership", owner,
                                              {"Owner", "One", "Cascading"}, car,
                                              {"Cars", "Many", "List"});
  // The first end given to associate, Owner, which is Car's member because Car holds its Owner
  // through it.
  ZKRole* ownerEnd = ownership->getRoles().at(0);

  // Checking Vehicle finds the attribute of its subclass Car: the search runs downward too.
  EXPECT_EQ(str(zelkor::memberClash(vehicle, "Seats", nullptr)),
            "the attribute \"Seats\" of class \"Car\"");
  // Checking Car finds the attribute it inherits from Vehicle: the search runs upward.
  EXPECT_EQ(str(zelkor::memberClash(car, "Plate", nullptr)),
            "the attribute \"Plate\" of class \"Vehicle\"");
  // Passing the attribute itself as the third argument excludes it, so a member never clashes with
  // itself.
  EXPECT_EQ(str(zelkor::memberClash(vehicle, "Plate", plate)), "");
  // The "Owner" end is a member of Car, named after the end Owner holds.
  EXPECT_EQ(str(zelkor::memberClash(car, "Owner", nullptr)),
            "the association end \"Owner\" of the association \"Ownership\"");
  // Car's end Owner is excluded when it is the member named, so no clash remains.
  EXPECT_EQ(str(zelkor::memberClash(car, "Owner", ownerEnd)), "");
  // Owner has no superclass, no subclass and no member named Wheels, so nothing is found.
  EXPECT_EQ(str(zelkor::memberClash(owner, "Wheels", nullptr)), "");
}

}  // namespace

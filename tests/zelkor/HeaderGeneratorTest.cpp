// The generation command without its dialogs: versions raised once per
// change and committed before writing, the headers on disk, refusals that
// change nothing, and every file that cannot be written reported after the
// others were written.
#include "support/DesignBuilder.h"
#include "support/SchemaStore.h"

#include <zelkor/generator/HeaderGenerator.h>
#include <zelkor/model/Members.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace {

using kovtest::DesignBuilder;
using kovtest::SchemaStore;
using kovtest::TempDirectory;
using zelkor::GenerationResult;
using zelkor::generateHeaders;

// Keeps what would be written and fails the files it is told to.
class RecordingWriter : public zelkor::HeaderWriter {
public:
  // Keyed by path, so a later write to the same path replaces the earlier text, and the tests
  // always read the latest header for a file.
  std::map<std::string, std::string> written;
  // Paths listed here get an error text back from write and are never stored in written, so a test
  // can make chosen headers fail while the rest succeed.
  std::set<std::string> failing;

  // An empty return means the file was written. Any other text is the reason, which the generator
  // reports as "path: reason", as the partly-written test below expects.
  std::string write(const std::string& aPath, const std::string& aText) override {
    if (failing.count(aPath) > 0) return "No space left on device";
    written[aPath] = aText;
    return "";
  }
};

// Each test starts from a committed design in which every model and class is at version 0 and not
// closed, which the refusal test checks explicitly.
class HeaderGeneratorTest : public ::testing::Test {
protected:
  // A model with an abstract root and a subclass, an owner class and an
  // association, as a user leaves it before the first generation.
  void SetUp() override {
    // The builder creates stored objects, so it runs inside a transaction. The commit leaves no
    // transaction open before any generation starts.
    schema.startTransaction();
    model = design.model("Fleet");
    // The third argument is the superclass (none for a root), and the trailing true makes Vehicle
    // abstract.
    vehicle = design.addClass(model, "Vehicle", nullptr, true);
    car = design.addClass(model, "Car", vehicle);
    owner = design.addClass(model, "Owner");
    design.attribute(vehicle, "Plate", "String", 12);
    // Each end is given as name, plurality and a third field. For a one end this is its rule; for
    // a many end it is the holder type, as the read-back test in StoredModelTest shows with
    // Restricted and Vector.
    design.associate(model, "Ownership", owner, {"Owner", "One", "Cascading"}, vehicle,
                     {"Vehicles", "Many", "List"});
    schema.commit();
  }

  // Converts through the library String's const char* conversion, so messages can be compared with
  // std::string literals and concatenations.
  static std::string str(const String& aText) { return static_cast<const char*>(aText); }

  // The model header always goes to Fleet.h in the temporary directory, so the class headers are
  // keyed beside it there.
  GenerationResult generate(const Timestamp& aNow = Timestamp()) {
    return generateHeaders(schema, model, output.file("Fleet.h"), aNow, writer);
  }

  // Gives the full path inside the output directory, which is the form the generator uses as the
  // key in writer.written.
  std::string path(const char* aName) { return output.file(aName); }

  // Members are initialized in declaration order, and schema and design both refer to
  // store.schema, so store must stay declared first.
  SchemaStore store;
  ZKSchema& schema = store.schema;
  DesignBuilder design{store.schema};
  TempDirectory output;
  RecordingWriter writer;
  Pointer<ZKModel> model;
  Pointer<ZKClass> vehicle, car, owner;
};

TEST_F(HeaderGeneratorTest, TheFirstGenerationGivesEveryChangedItemItsNextVersion) {
  Timestamp now(2024, 3, 5, 10, 20, 30);
  // Every item is new and unclosed, so one run takes the model and each class from 0 to 1 and
  // closes them at the given time.
  GenerationResult result = generate(now);
  ASSERT_TRUE(result.succeeded()) << result.message();
  EXPECT_EQ(model->getModelVersion(), 1);
  EXPECT_TRUE(model->getClosed());
  EXPECT_EQ(model->getClosingTime(), now);
  // The conversion operator turns each Pointer into a raw pointer, so the braced list has the
  // single element type ZKClass*.
  for (ZKClass* klass : {vehicle.operator ZKClass*(), car.operator ZKClass*(),
                         owner.operator ZKClass*()}) {
    EXPECT_EQ(klass->getModelVersion(), 1) << klass->getName();
    EXPECT_TRUE(klass->getClosed()) << klass->getName();
  }
  // Only the keys are compared: exactly one header per class plus the model header, four paths in
  // all, with no other file written.
  std::set<std::string> paths;
  for (const auto& entry : writer.written) paths.insert(entry.first);
  EXPECT_EQ(paths, (std::set<std::string>{path("Fleet.h"), path("Vehicle.h"), path("Car.h"),
                                          path("Owner.h")}));
  EXPECT_NE(writer.written[path("Fleet.h")].find("    setVersion(1);\n"), std::string::npos);

  // Committed: the store holds the new versions.
  store.reopen();
  // After the reopen, values are read back from disk. The only stored model is Fleet, so the first
  // one selected must show version 1, which proves the versions were committed.
  Selection models(schema.getClass("ZKModel"));
  ASSERT_TRUE(models.next());
  EXPECT_EQ(static_cast<ZKModel*>(models.value())->getModelVersion(), 1);
}

TEST_F(HeaderGeneratorTest, ASecondGenerationWithoutChangesKeepsTheVersions) {
  // Before a second run, nothing is changed after the first run closed the model.
  ASSERT_TRUE(generate(Timestamp(2024, 3, 5, 10, 0, 0)).succeeded());
  // Copied, because the second run overwrites this map entry.
  std::string first = writer.written[path("Fleet.h")];
  Timestamp later(2024, 3, 6, 9, 0, 0);
  ASSERT_TRUE(generate(later).succeeded());
  // With nothing changed, the second model header is byte for byte the same as the first, and the
  // versions stay at 1. Only the closing time moves to the later timestamp.
  EXPECT_EQ(writer.written[path("Fleet.h")], first);
  EXPECT_EQ(model->getModelVersion(), 1);
  EXPECT_EQ(car->getModelVersion(), 1);
  EXPECT_EQ(model->getClosingTime(), later);
}

TEST_F(HeaderGeneratorTest, AChangedClassAndItsModelMoveOnAlone) {
  ASSERT_TRUE(generate().succeeded());
  // Car gains an attribute and the model is marked open again. After the run, only Car and the
  // model reach version 2, while Vehicle and Owner stay at 1.
  schema.startTransaction();
  design.attribute(car, "Seats", "int");
  model->setClosed(false);
  schema.commit();
  ASSERT_TRUE(generate().succeeded());
  EXPECT_EQ(car->getModelVersion(), 2);
  EXPECT_EQ(model->getModelVersion(), 2);
  EXPECT_EQ(vehicle->getModelVersion(), 1);
  EXPECT_EQ(owner->getModelVersion(), 1);
  const std::string& text = writer.written[path("Fleet.h")];
  EXPECT_NE(text.find("    setVersion(2);\n"), std::string::npos) << text;
  // Each addClass line carries that class's own version, so the model header mixes 2 for Car and 1
  // for Vehicle.
  EXPECT_NE(text.find("addClass(\"Car\",2,Car::getInstance);"), std::string::npos);
  EXPECT_NE(text.find("addClass(\"Vehicle\",1,Vehicle::getInstance);"), std::string::npos);
}

TEST_F(HeaderGeneratorTest, ARefusedDesignChangesNothing) {
  schema.startTransaction();
  // An attribute named Version would give Car the accessor getVersion, which the generator
  // refuses.
  design.attribute(car, "Version", "int");
  schema.commit();
  GenerationResult result = generate();
  EXPECT_EQ(result.outcome, GenerationResult::Refused);
  EXPECT_EQ(str(result.message()),
            "The model cannot be generated:\n"
            "Class \"Car\": The attribute name \"Version\" would give its class the accessor "
            "getVersion, which would hide the member function getVersion every persistent class "
            "has; rename the attribute.");
  // The refusal comes before any change. Nothing is written, the version stays at 0, the model
  // stays open and no transaction is left behind.
  EXPECT_TRUE(writer.written.empty());
  EXPECT_EQ(model->getModelVersion(), 0);
  EXPECT_FALSE(model->getClosed());
  EXPECT_FALSE(schema.transactionStarted());
}

// The class headers go beside the model header; Car.h would be written
// over the model's declaration.
TEST_F(HeaderGeneratorTest, AModelHeaderNamedLikeAClassHeaderIsRefused) {
  // A bare "Car.h" has the directory ".", so Car's class header would be "./Car.h". That is the
  // same file under different text, and it is refused too, so the check does not rest on equal
  // path strings.
  for (const std::string& modelHeader : {path("Car.h"), std::string("Car.h")}) {
    SCOPED_TRACE(modelHeader);
    GenerationResult result = generateHeaders(schema, model, modelHeader, Timestamp(), writer);
    EXPECT_EQ(result.outcome, GenerationResult::Refused);
    EXPECT_EQ(str(result.message()),
              "The model cannot be generated:\nThe model header " + modelHeader +
                  " would be written over by the header of the class \"Car\": save the model "
                  "header under another name.");
    EXPECT_TRUE(writer.written.empty());
    EXPECT_EQ(model->getModelVersion(), 0);
  }
  // Another letter case is another file.
  EXPECT_TRUE(generateHeaders(schema, model, path("CAR.h"), Timestamp(), writer).succeeded());
}

TEST_F(HeaderGeneratorTest, EveryHeaderThatCannotBeWrittenIsReportedAfterTheOthers) {
  // Two headers fail. The message lists them in the order shown, the model header first, each as
  // "path: reason" on its own line under one heading.
  writer.failing = {path("Fleet.h"), path("Car.h")};
  GenerationResult result = generate();
  EXPECT_EQ(result.outcome, GenerationResult::PartlyWritten);
  EXPECT_EQ(str(result.message()), "These headers could not be written:\n" + path("Fleet.h") +
                                  ": No space left on device\n" + path("Car.h") +
                                  ": No space left on device");
  // A failure does not stop the run: the other class headers are still written.
  EXPECT_EQ(writer.written.count(path("Vehicle.h")), 1u);
  EXPECT_EQ(writer.written.count(path("Owner.h")), 1u);
  // The versions the written headers declare stay.
  EXPECT_EQ(model->getModelVersion(), 1);
}

// The model header keeps its key exactly as given, while the class headers are prefixed with the
// "." directory that headerDirectory returns for a bare name.
TEST_F(HeaderGeneratorTest, APathWithoutADirectoryPutsTheClassHeadersBesideIt) {
  ASSERT_TRUE(generateHeaders(schema, model, "Fleet.h", Timestamp(), writer).succeeded());
  EXPECT_EQ(writer.written.count("Fleet.h"), 1u);
  EXPECT_EQ(writer.written.count("./Car.h"), 1u);
}

TEST_F(HeaderGeneratorTest, AFailingStoreEndsTheRunWithItsMessageAndNoOpenTransaction) {
  schema.startTransaction();
  // Renaming Car leaves a change, so the run has new versions to commit.
  car->setName("Automobile");
  schema.commit();
  // The store's directory goes away: the commit of the new versions fails.
  std::filesystem::remove_all(store.directory.path());
  GenerationResult result = generate();
  // A store failure gives the outcome Failed with a single problem. The message is that problem
  // alone, without the heading the other outcomes use.
  EXPECT_EQ(result.outcome, GenerationResult::Failed);
  ASSERT_EQ(result.problems.size(), 1u);
  EXPECT_GT(result.problems[0].size(), 0);
  EXPECT_EQ(result.message(), result.problems[0]);
  // Nothing is written, because the failed commit comes before any writing, and no transaction is
  // left open.
  EXPECT_TRUE(writer.written.empty());
  EXPECT_FALSE(schema.transactionStarted());
  // Restores the directory removed above before the fixture is destroyed.
  std::filesystem::create_directories(store.directory.path());
}

// Uses the real writer. Writing to an existing file replaces its content, and a failure returns
// the system's error text.
TEST(HeaderWriterTest, WritesTheFileOrSaysWhyNot) {
  TempDirectory directory;
  zelkor::HeaderWriter writer;
  std::string target = directory.file("Car.h");
  kovtest::writeFile(target, "old\n");
  EXPECT_EQ(writer.write(target, "new\n"), "");
  EXPECT_EQ(kovtest::readFile(target), "new\n");

  struct Case {
    std::string path;
    std::string reason;
  };
  // A directory named Truck.h makes the write fail with "Is a directory". A missing parent
  // directory gives "No such file or directory".
  std::filesystem::create_directory(directory.file("Truck.h"));
  const Case cases[] = {
      {directory.file("Truck.h"), "Is a directory"},
      {directory.file("missing/Owner.h"), "No such file or directory"},
  };
  for (const Case& c : cases) EXPECT_EQ(writer.write(c.path, "text\n"), c.reason) << c.path;
  // Nothing half-written is left behind.
  EXPECT_EQ(directory.names(), (std::vector<std::string>{"Car.h", "Truck.h"}));
}

TEST(HeaderWriterTest, TheClassHeadersGoToTheModelHeadersDirectory) {
  // The last path component is dropped. A header at the root gives an empty directory, and a bare
  // name gives ".".
  EXPECT_EQ(zelkor::headerDirectory("/src/fleet/Fleet.h"), "/src/fleet");
  EXPECT_EQ(zelkor::headerDirectory("/Fleet.h"), "");
  EXPECT_EQ(zelkor::headerDirectory("Fleet.h"), ".");
}

// The lending-library example's model headers are written in the form the
// tool generates; its design, generated for the first time, gives them
// byte for byte.
TEST(GeneratedExampleTest, TheLibraryDesignGivesTheExamplesHeaders) {
  // Uses its own store instead of the fixture, because the design is built from nothing for this
  // comparison.
  SchemaStore store;
  DesignBuilder design(store.schema);
  store.schema.startTransaction();
  ZKModel* library = design.model("Library");
  ZKClass* item = design.addClass(library, "Item", nullptr, true);
  ZKClass* book = design.addClass(library, "Book", item);
  ZKClass* recording = design.addClass(library, "Recording", item);
  ZKClass* author = design.addClass(library, "Author");
  ZKClass* member = design.addClass(library, "Member");
  ZKClass* loan = design.addClass(library, "Loan");
  design.attribute(item, "Title", "String", 60);
  design.attribute(item, "Shelfmark", "String", 12);
  design.attribute(item, "Acquired", "Timestamp");
  design.attribute(item, "Price", "double");
  design.attribute(item, "ReferenceOnly", "bool");
  design.attribute(book, "Pages", "int");
  design.attribute(book, "Isbn", "String", 17);
  design.attribute(book, "Edition", "unsigned int");
  design.attribute(book, "Cover", "Blob");
  design.attribute(recording, "Format", "String", 8);
  design.attribute(recording, "Minutes", "unsigned int");
  design.attribute(recording, "Tracks", "int");
  design.attribute(recording, "Rating", "float");
  design.attribute(author, "Name", "String", 40);
  design.attribute(author, "Born", "int");
  design.attribute(author, "Country", "String", 30);
  design.attribute(member, "Name", "String", 40);
  design.attribute(member, "CardNumber", "unsigned long");
  design.attribute(member, "Joined", "Timestamp");
  design.attribute(member, "Fines", "long");
  design.attribute(member, "Notes", "String", 0);
  design.attribute(loan, "Lent", "Timestamp");
  design.attribute(loan, "Due", "Timestamp");
  design.attribute(loan, "Returned", "bool");
  design.attribute(loan, "Renewals", "int");
  // Both ends of Authorship are many, held in a vector on one side and a list on the other.
  design.associate(library, "Authorship", item, {"Works", "Many", "Vector"}, author,
                   {"Authors", "Many", "List"});
  // Lending and Borrowing both end at Loan with a single item and member, one Restricted and one
  // Cascading, so both rules appear in the expected headers.
  design.associate(library, "Lending", item, {"Item", "One", "Restricted"}, loan,
                   {"Loans", "Many", "List"});
  design.associate(library, "Borrowing", member, {"Member", "One", "Cascading"}, loan,
                   {"Loans", "Many", "Vector"});
  store.schema.commit();

  TempDirectory output;
  // Called without a time or writer, so the headers are actually written to files in the temporary
  // directory.
  GenerationResult result = generateHeaders(store.schema, library, output.file("Library.h"));
  ASSERT_TRUE(result.succeeded()) << result.message();
  // The expected headers are read from examples/library/model under KOV_SOURCE_DIR and compared
  // file by file.
  std::string example = std::string(KOV_SOURCE_DIR) + "/examples/library/model/";
  for (const char* name :
       {"Library.h", "Item.h", "Book.h", "Recording.h", "Author.h", "Member.h", "Loan.h"}) {
    EXPECT_EQ(kovtest::readFile(output.file(name)), kovtest::readFile(example + name)) << name;
  }
}

}  // namespace

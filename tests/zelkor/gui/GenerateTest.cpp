// "Generate Sourcecode" from the main frame: the file asked for, the
// headers written, and what the user is told when it fails.
#include "GuiFixture.h"

#include "DesignFixture.h"

#include <tests/zelkor/support/DesignBuilder.h>
#include <zelkor/model/InTransaction.h>
#include <zelkor/model/Members.h>

#include <filesystem>

namespace {

using namespace kovtest;
using namespace zelkor;

// Closing sentence of the message after a generation that wrote headers, whether it succeeded or
// only partly wrote them; the refusals before writing compare their whole text and so show it is
// absent there.
const std::string kHistoryEnded =
    "A generation ends the undo history: what was changed before it can no longer be undone.";

// Each test starts with the tool connected and showing the stored model "Fleet", with classes
// Vehicle and Car (Car with one int attribute, Seats), and an empty "out" directory to generate
// into.
class GenerateTest : public GuiTest {
protected:
  // The order matters: the "out" directory must exist for the is_empty checks; theSchema exists
  // only after connect; and openModel can list "Fleet" only once it has been stored.
  void SetUp() override {
    GuiTest::SetUp();
    std::filesystem::create_directories(home.file("out"));
    start();
    connect();
    inTransaction(*theSchema, [this] {
      DesignBuilder design(*theSchema);
      ZKModel* fleet = design.model("Fleet");
      ZKClass* vehicle = design.addClass(fleet, "Vehicle", nullptr, true);
      car = design.addClass(fleet, "Car", vehicle);
      design.attribute(car, "Seats", "int");
    });
    openModel("Fleet");
  }

  // car is dropped before the base TearDown closes the tool and checks that no connection is left.
  void TearDown() override {
    car = nullptr;
    GuiTest::TearDown();
  }

  // For example, out("Fleet.h") is home.file("out/Fleet.h").
  std::string out(const char* aName) { return home.file(std::string("out/") + aName); }

  Pointer<ZKClass> car;
};

TEST_F(GenerateTest, TheHeadersGoWhereTheUserSaysAndTheVersionsMoveOn) {
  // Steps are taken in queue order: the save request takes the picked path, and the resulting
  // message box takes the message step.
  script->pick(out("Fleet.h")).message();
  sendCommand(frame, GenerateCommand);
  ASSERT_EQ(script->asked.size(), 1u);
  EXPECT_EQ(script->asked[0].kind, PathRequest::SaveFile);
  EXPECT_EQ(script->asked[0].message, "Save Model as...");
  EXPECT_EQ(script->asked[0].defaultName, "Fleet.h");
  EXPECT_EQ(script->asked[0].wildcard, "*.h");
  ASSERT_EQ(script->messages.size(), 1u);
  EXPECT_EQ(script->messages[0].caption, "Generation succeeded:");
  EXPECT_EQ(script->messages[0].text,
            "The headers are in " + home.file("out") + ": Fleet.h and one header per class.\n" +
                kHistoryEnded);
  // Two classes plus the model give three headers.
  for (const char* name : {"Fleet.h", "Vehicle.h", "Car.h"}) {
    EXPECT_TRUE(std::filesystem::exists(out(name))) << name;
  }
  // The model version goes from 0 (as the refusal tests still see it) to 1, both in the written
  // Fleet.h and on the class.
  EXPECT_NE(readFile(out("Fleet.h")).find("setVersion(1);"), std::string::npos);
  EXPECT_EQ(car->getModelVersion(), 1);
  EXPECT_EQ(str(frame->GetTitle()), "Kov Zelkor - [Fleet]");
}

// A generation ends the undo history: Undo and Redo have nothing to replay
// until the next change, and say so by being disabled.
TEST_F(GenerateTest, UndoAndRedoRestUntilTheNextChange) {
  // A change first, so that there is history for the generation to end.
  inTransaction(*theSchema, [this] { car->setAbstract(true); });
  ASSERT_TRUE(theSchema->isUndoable());
  EXPECT_TRUE(frame->isCommandEnabled(UndoCommand));
  script->pick(out("Fleet.h")).message();
  sendCommand(frame, GenerateCommand);
  EXPECT_FALSE(frame->isCommandEnabled(UndoCommand));
  EXPECT_FALSE(frame->isCommandEnabled(RedoCommand));

  selectItem(frame->myClassList, "Car : Vehicle");
  newAttribute(*script, frame, "Doors", "int");
  // Adding Doors is the first change after the generation, and from it both commands are enabled
  // again.
  EXPECT_TRUE(frame->isCommandEnabled(UndoCommand));
  EXPECT_TRUE(frame->isCommandEnabled(RedoCommand));
  sendCommand(frame, UndoCommand);
  // The undo takes Doors away, leaving Seats alone.
  EXPECT_EQ(elementsOf(car->getAttributes()).size(), 1u);
  EXPECT_TRUE(frame->isCommandEnabled(RedoCommand));

  // A new connection starts with its history, as after connecting.
  connect();
  EXPECT_TRUE(frame->isCommandEnabled(UndoCommand));
}

// A header that would be written over the model header is refused before
// anything changes.
TEST_F(GenerateTest, AModelHeaderNamedLikeAClassHeaderIsRefused) {
  // Car.h as the model header name collides with the header of class Car in the same directory.
  script->pick(out("Car.h")).message();
  sendCommand(frame, GenerateCommand);
  ASSERT_EQ(script->messages.size(), 1u);
  EXPECT_EQ(script->messages[0].caption, "Generation not succeeded:");
  EXPECT_EQ(script->messages[0].text,
            "The model cannot be generated:\nThe model header " + out("Car.h") +
                " would be written over by the header of the class \"Car\": save the model "
                "header under another name.");
  // No file was written and the version stayed at 0, so the refusal came before any change.
  EXPECT_TRUE(std::filesystem::is_empty(home.file("out")));
  EXPECT_EQ(car->getModelVersion(), 0);
}

TEST_F(GenerateTest, CancellingTheFileDialogChangesNothing) {
  // An empty path cancels the picker, and no message step is queued, so any message box would fail
  // the test.
  script->pick("");
  sendCommand(frame, GenerateCommand);
  EXPECT_TRUE(std::filesystem::is_empty(home.file("out")));
  EXPECT_EQ(car->getModelVersion(), 0);
  EXPECT_TRUE(script->messages.empty());
}

// Removing the shown model leaves the model commands enabled; generating
// then asks for a model instead of failing.
TEST_F(GenerateTest, WithoutAModelShownItAsksForOne) {
  // Removing the model inside a transaction clears the frame's myModel.
  inTransaction(*theSchema, [this] { car->getModel()->remove(); });
  EXPECT_EQ(frame->myModel, nullptr);
  // Only a message step is queued, so a request for a path would find it at the front and fail.
  script->message();
  sendCommand(frame, GenerateCommand);
  ASSERT_EQ(script->messages.size(), 1u);
  EXPECT_EQ(script->messages[0].caption, "Error:");
  EXPECT_EQ(script->messages[0].text, "Select a model first");
  EXPECT_TRUE(script->asked.empty());
}

TEST_F(GenerateTest, ARefusedDesignIsExplained) {
  inTransaction(*theSchema, [this] { car->setName("delete"); });
  script->pick(out("Fleet.h")).message();
  sendCommand(frame, GenerateCommand);
  ASSERT_EQ(script->messages.size(), 1u);
  EXPECT_EQ(script->messages[0].caption, "Generation not succeeded:");
  EXPECT_EQ(script->messages[0].text,
            "The model cannot be generated:\nThe class name \"delete\" is a C++ keyword; rename "
            "the class.");
  EXPECT_TRUE(std::filesystem::is_empty(home.file("out")));
}

TEST_F(GenerateTest, HeadersThatCannotBeWrittenAreNamedAndTheOthersWritten) {
  // A directory in the place of Car.h makes that one write fail with the system's "Is a
  // directory", while Fleet.h and Vehicle.h are still written.
  std::filesystem::create_directory(out("Car.h"));
  script->pick(out("Fleet.h")).message();
  sendCommand(frame, GenerateCommand);
  ASSERT_EQ(script->messages.size(), 1u);
  EXPECT_EQ(script->messages[0].caption, "Generation not succeeded:");
  EXPECT_EQ(script->messages[0].text,
            "These headers could not be written:\n" + out("Car.h") + ": Is a directory\n" +
                kHistoryEnded);
  EXPECT_TRUE(std::filesystem::is_regular_file(out("Fleet.h")));
  EXPECT_TRUE(std::filesystem::is_regular_file(out("Vehicle.h")));
}

}  // namespace

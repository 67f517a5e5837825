// Start-up and closing: where the main window opens, which commands a
// fresh tool offers, the settings it keeps, the warning log, and errors
// that reach the event loop.
#include "GuiFixture.h"

#include <zelkor/gui/Artwork.h>
#include <zelkor/gui/WarningLog.h>
#include <zelkor/gui/ZelkorApp.h>

#include <wx/config.h>

#include <fstream>
#include <stdexcept>

namespace {

using namespace kovtest;
using namespace zelkor;

// Each test here calls start() itself, or builds a frame of its own, so the fixture does not start
// the tool.
class StartupTest : public GuiTest {
protected:
  // The frame at aPlace once the display shows it and a window manager,
  // where there is one, has placed and decorated it.  The frame shows
  // itself, as at a start: the loop only runs (raising the frame, as a
  // screenshot does, would show it at once).
  void expectShownAt(const wxRect& aPlace) {
    // Set by the panel's first paint; Skip() lets the panel's own paint handling run as well.
    bool painted = false;
    auto notePaint = [&painted](wxPaintEvent& anEvent) {
      painted = true;
      anEvent.Skip();
    };
    frame->myPanel->Bind(wxEVT_PAINT, notePaint);
    // Both conditions at once: a window manager may move or resize the frame after its first
    // paint.
    pumpUntil([&] { return painted && frame->GetRect() == aPlace; },
              "the window to be painted at its place");
    // notePaint holds a reference to the local flag, so it must not stay bound once this method
    // returns.
    frame->myPanel->Unbind(wxEVT_PAINT, notePaint);
    // Compared as text so that a failure shows both rectangles readably.
    EXPECT_EQ(text(frame->GetRect()), text(aPlace));
  }

  static std::string text(const wxRect& aRect) {
    return std::to_string(aRect.x) + "," + std::to_string(aRect.y) + " " +
           std::to_string(aRect.width) + "x" + std::to_string(aRect.height);
  }
};

TEST_F(StartupTest, AFreshToolOpensAtItsDefaultPlaceWithOnlyConnectAndExit) {
  start();
  // With no settings kept, the frame starts at 50,50 and 650x400; expectShownAt then checks that
  // it stays there once shown.
  EXPECT_EQ(frame->GetPosition(), wxPoint(50, 50));
  EXPECT_EQ(frame->GetSize(), wxSize(650, 400));
  expectShownAt(wxRect(50, 50, 650, 400));
  EXPECT_EQ(str(frame->GetTitle()), "Kov Zelkor");
  EXPECT_EQ(frame->myClassList->GetItemCount(), 0);
  EXPECT_EQ(frame->myAttributeList->GetItemCount(), 0);
  EXPECT_EQ(frame->myAssociationList->GetItemCount(), 0);
  // 0 is what the frame holds before any list has been used.
  EXPECT_EQ(frame->myActiveList, 0);
  for (int id : {ConnectCommand, ExitCommand}) EXPECT_TRUE(frame->isCommandEnabled(id)) << id;
  for (int id : {DisconnectCommand, OpenModelCommand, NewClassCommand, NewAttributeCommand,
                 NewAssociationCommand, GenerateCommand, UndoCommand, RedoCommand,
                 DeleteCommand, PropertiesCommand}) {
    EXPECT_FALSE(frame->isCommandEnabled(id)) << id;
    // Only the commands that have a tool get their tool checked.
    if (frame->myToolBar->FindById(id) != nullptr) {
      EXPECT_FALSE(frame->myToolBar->GetToolEnabled(id)) << id;
    }
  }
  EXPECT_TRUE(frame->myToolBar->GetToolEnabled(ConnectCommand));
  EXPECT_EQ(frame->myToolBar->GetToolsCount(), 13u);
  EXPECT_EQ(str(frame->myToolBar->GetToolShortHelp(OpenModelCommand)), "Select another model");
}

TEST_F(StartupTest, TheWindowReopensWhereItWasClosed) {
  start();
  // Moves and resizes the frame at once; closing keeps this place in the settings file.
  frame->SetSize(120, 80, 700, 450);
  expectShownAt(wxRect(120, 80, 700, 450));
  closeZelkor(frame);
  // The closed frame is not used again; start() makes a new one.
  frame = nullptr;
  std::ifstream settings(settingsFile());
  EXPECT_TRUE(settings.good()) << "the settings are kept under $XDG_CONFIG_HOME";

  // The frame wrote and deleted the settings object; nothing is left for
  // wxWidgets' own clean-up to delete again.
  EXPECT_EQ(wxConfigBase::Get(false), nullptr);

  start();
  // The second start reads the kept place back before the frame is shown.
  EXPECT_EQ(frame->GetPosition(), wxPoint(120, 80));
  EXPECT_EQ(frame->GetSize(), wxSize(700, 450));
  expectShownAt(wxRect(120, 80, 700, 450));
}

TEST_F(StartupTest, ExitClosesTheWindow) {
  start();
  sendCommand(frame, ExitCommand);
  // The frame is gone once no top-level window is left; pumpUntil gives up with the message if
  // that never happens.
  EXPECT_TRUE(pumpUntil([] { return wxTopLevelWindows.empty(); }, "the window to close"));
  frame = nullptr;
}

TEST_F(StartupTest, WarningsAreAppendedToTheLogAndErrorsThrown) {
  start();
  {
    // A line written earlier shows that warnings are appended, not written over the file.
    std::ofstream log("warning.log");
    log << "earlier line\n";
  }
  Exception first(Exception::Warning, "W1", "Test::first", "the first warning");
  Exception second(Exception::Warning, "W2", "Test::second", "the second warning");
  // Warnings return normally; the Error and Fatal exceptions below are thrown instead.
  first.handle();
  second.handle();
  Exception error(Exception::Error, "E1", "Test::error", "an error");
  EXPECT_THROW(error.handle(), Exception);
  Exception fatal(Exception::Fatal, "F1", "Test::fatal", "a fatal error");
  EXPECT_THROW(fatal.handle(), Exception);

  std::ifstream log("warning.log");
  std::string content((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  // One line per warning after the earlier one, in order; neither the error nor the fatal error is
  // logged.
  EXPECT_EQ(content, std::string("earlier line\n") + first.asString() + "\n" +
                         second.asString() + "\n");
}

TEST_F(StartupTest, AnExceptionThatReachesTheEventLoopIsShownAndTheToolGoesOn) {
  start();
  script->message();
  bool goesOn = false;
  // Called from inside a catch, where the toolkit calls it, so that the current exception can be
  // rethrown and read.
  try {
    throw std::runtime_error("disk on fire");
  } catch (...) {
    goesOn = wxGetApp().OnExceptionInMainLoop();
  }
  // True keeps the event loop running; the text is "The command failed: " followed by the
  // exception's message.
  EXPECT_TRUE(goesOn);
  ASSERT_EQ(script->messages.size(), 1u);
  EXPECT_EQ(script->messages[0].caption, "Error:");
  EXPECT_EQ(script->messages[0].text, "The command failed: disk on fire");
}

// A frame with one command of its own that fails.
class FailingFrame : public MainFrame {
public:
  // An id of its own for the test command.
  static constexpr int FailingCommand = 4242;

  FailingFrame() : MainFrame(nullptr, "Kov Zelkor", wxPoint(50, 50), wxSize(650, 400)) {
    // The cast gives the handler the MainFrame member type bindCommand takes. "Connection Error:"
    // is the caption of the box shown when the handler throws.
    bindCommand(FailingCommand, static_cast<void (MainFrame::*)(wxCommandEvent&)>(
                                    &FailingFrame::onFail), "Connection Error:");
  }

  void onFail(wxCommandEvent&) {
    // An Error's handle() throws; the bound command catches it and shows it.
    Exception(Exception::Error, "TEST", "FailingFrame::onFail", "the store is gone").handle();
  }
};

TEST_F(StartupTest, ACommandThatFailsShowsItsErrorAndTheToolGoesOn) {
  // prepare() sets up the application without start(), so that this frame can be built in its
  // place.
  wxGetApp().prepare();
  frame = new FailingFrame();
  script->message();
  EXPECT_NO_THROW(sendCommand(frame, FailingFrame::FailingCommand));
  ASSERT_EQ(script->messages.size(), 1u);
  EXPECT_EQ(script->messages[0].caption, "Connection Error:");
  // The full form, "ERROR IN where [code] text", as opposed to MessageOnly below.
  EXPECT_EQ(script->messages[0].text,
            "ERROR IN FailingFrame::onFail [TEST] the store is gone");
  // The failure leaves the command bound.
  EXPECT_TRUE(frame->hasCommand(FailingFrame::FailingCommand));
}

// A frame that can be put into the working state without a store, with
// one command of its own that fails the way Undo fails.
class WorkingFrame : public MainFrame {
public:
  static constexpr int UndoLikeCommand = 4243;

  WorkingFrame() : MainFrame(nullptr, "Kov Zelkor", wxPoint(50, 50), wxSize(650, 400)) {
    // MessageOnly shows only the exception's text, "Nothing to undo", under the caption
    // "Message:".
    bindCommand(UndoLikeCommand, static_cast<void (MainFrame::*)(wxCommandEvent&)>(
                                     &WorkingFrame::onUndoLike),
                "Message:", ErrorText::MessageOnly);
  }

  // Switches both enabling sets together, as being connected with a model open does, without any
  // store.
  void work(bool aWorking) {
    enableConnectedSet(aWorking);
    enableModelSet(aWorking);
  }

  void onUndoLike(wxCommandEvent&) {
    Exception(Exception::Error, "UNDOERR", "Model::undo", "Nothing to undo").handle();
  }
};

TEST_F(StartupTest, EveryCommandFollowsTheEnablingSetsWithItsToolAndContextEntry) {
  wxGetApp().prepare();
  WorkingFrame* working = new WorkingFrame();
  frame = working;
  // Menu item, tool and context-menu entry of a command, all alike.
  auto enabled = [working](int anId) {
    bool menu = working->isCommandEnabled(anId);
    if (working->myToolBar->FindById(anId) != nullptr) {
      EXPECT_EQ(working->myToolBar->GetToolEnabled(anId), menu) << "the tool differs: " << anId;
    }
    if (wxMenuItem* entry = working->myContextMenu->FindItem(anId)) {
      EXPECT_EQ(entry->IsEnabled(), menu) << "the context entry differs: " << anId;
    }
    return menu;
  };
  const int sets[] = {DisconnectCommand, OpenModelCommand, UndoCommand, RedoCommand,
                      NewClassCommand, NewAttributeCommand, NewAssociationCommand,
                      DeleteCommand, GenerateCommand, PropertiesCommand};
  // Each command is bound, but disabled until work(true).
  for (int id : sets) {
    EXPECT_TRUE(working->hasCommand(id)) << "no command behind " << id;
    EXPECT_FALSE(enabled(id)) << id;
  }
  working->work(true);
  for (int id : sets) EXPECT_TRUE(enabled(id)) << id;
  working->work(false);
  for (int id : sets) EXPECT_FALSE(enabled(id)) << id;
  // Connect and Exit stay enabled whatever the two sets are.
  EXPECT_TRUE(enabled(ConnectCommand));
  EXPECT_TRUE(enabled(ExitCommand));

  script->message();
  sendCommand(working, WorkingFrame::UndoLikeCommand);
  ASSERT_EQ(script->messages.size(), 1u);
  EXPECT_EQ(script->messages[0].caption, "Message:");
  EXPECT_EQ(script->messages[0].text, "Nothing to undo") << "the message alone";
}

TEST_F(StartupTest, EveryPictureIsThere) {
  // Each icon comes in 16 and 32 pixels, square, with a mask.
  for (const char* name : {"idclass", "idabstcls", "idattr", "idassoc", "idassocn", "IDMODEL"}) {
    for (int size : {16, 32}) {
      wxBitmap picture = iconBitmap(name, size);
      ASSERT_TRUE(picture.IsOk()) << name;
      EXPECT_EQ(picture.GetSize(), wxSize(size, size)) << name;
      EXPECT_NE(picture.GetMask(), nullptr) << name;
    }
  }
  // The tool pictures are 16x15, not square.
  for (const char* name : {"connect", "disconnect", "model", "undo", "redo", "newclass",
                           "newattr", "newassoc", "properties", "Delete"}) {
    wxBitmap picture = toolBitmap(name);
    ASSERT_TRUE(picture.IsOk()) << name;
    EXPECT_EQ(picture.GetSize(), wxSize(16, 15)) << name;
  }
  // Icons and tool pictures are looked up apart: an icon's name gives no tool picture, and an
  // unknown name gives an invalid bitmap.
  EXPECT_FALSE(toolBitmap("idclass").IsOk());
  EXPECT_FALSE(iconBitmap("nothing", 16).IsOk());
}

}  // namespace

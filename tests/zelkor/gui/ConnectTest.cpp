// Connecting to the tool's store through the connect dialog (a flat-file
// store, and a new Access database file when the test build has its ODBC
// driver), its checks and remembered values, failures of the store,
// picking the model, and disconnecting.
#include "GuiFixture.h"
#include "LayoutCheck.h"

#include <zelkor/gui/ConnectDialog.h>
#include <zelkor/gui/ModelListDialog.h>

#include <tests/zelkor/support/DesignBuilder.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace kovtest;
using namespace zelkor;

// Each test starts the frame itself with start(), so a test can queue dialog actions or change the
// environment first.
class ConnectTest : public GuiTest {
protected:
  // The flat-file store's database, inside the store directory that SetUp makes.
  std::string database() { return home.file("store/database.kov"); }

  void SetUp() override {
    GuiTest::SetUp();
    // The store directory has to exist before connecting, because a database in a missing
    // directory is refused, as AMissingDirectoryIsAConnectionError shows.
    std::filesystem::create_directories(home.file("store"));
  }

  // The connect dialog gets the values and OK.
  void fill(const char* aDriver, const std::string& aUser, const std::string& aPassword,
            const std::string& aDatabase) {
    // Only queues the action: it runs when a later command shows the ConnectDialog, after this
    // call has returned, so the lambda captures copies of the values rather than references.
    script->act<ConnectDialog>([=](ConnectDialog* aDialog) {
      aDialog->myDriverChoice->SetStringSelection(aDriver);
      aDialog->myUserText->SetValue(aUser);
      aDialog->myPasswordText->SetValue(aPassword);
      // The host is emptied so that a host the dialog remembers does not reach this connection.
      aDialog->myHostText->SetValue("");
      aDialog->myDatabaseText->SetValue(wxString::FromUTF8(aDatabase));
      click(aDialog->myOkButton);
    });
  }

  // Connects to the store of the test; the model list is cancelled.
  void connect(const std::string& aPassword = "secret") {
    // Both actions are queued, in the order the dialogs appear, before the command that opens
    // them.
    fill("kovfls", "designer", aPassword, database());
    script->act<ModelListDialog>([](ModelListDialog* aDialog) { click(aDialog->myCancelButton); });
    sendCommand(frame, ConnectCommand);
  }

  void expectConnectedSet(bool anEnabled) {
    // Disconnect and Open Model must follow the connection exactly.
    for (int id : {DisconnectCommand, OpenModelCommand}) {
      EXPECT_EQ(frame->isCommandEnabled(id), anEnabled) << id;
    }
    // Undo and Redo join the set once the editing commands are bound.
    for (int id : {UndoCommand, RedoCommand}) {
      // When the frame has no Undo or Redo command, they are expected off even while connected.
      EXPECT_EQ(frame->isCommandEnabled(id), anEnabled && frame->hasCommand(id)) << id;
    }
  }

  // With no model open, none of the editing or generating commands may be on, connected or not.
  void expectModelSetDisabled() {
    for (int id : {NewClassCommand, NewAttributeCommand, NewAssociationCommand, DeleteCommand,
                   GenerateCommand, PropertiesCommand}) {
      EXPECT_FALSE(frame->isCommandEnabled(id)) << id;
    }
  }

  // Reads the whole settings file; the tests read it only after closing the frame.
  std::string settings() {
    std::ifstream in(settingsFile());
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

// Cancel must leave no connection and must not remember what was typed, which is checked by
// looking for "typed" in the settings after closing.
TEST_F(ConnectTest, CancellingTheDialogChangesNothing) {
  start();
  script->act<ConnectDialog>([](ConnectDialog* aDialog) {
    aDialog->myDatabaseText->SetValue("typed");
    click(aDialog->myCancelButton);
  });
  sendCommand(frame, ConnectCommand);
  EXPECT_EQ(theSchema, nullptr);
  expectConnectedSet(false);
  // The frame is closed so the settings can be read, and the pointer is cleared with it.
  closeZelkor(frame);
  frame = nullptr;
  EXPECT_EQ(settings().find("typed"), std::string::npos) << "Cancel wrote the settings";
}

TEST_F(ConnectTest, AFlatFileStoreConnectsAndOffersItsModels) {
  start();
  bool listed = false;
  fill("kovfls", "designer", "secret", database());
  // Captures by reference to record that the list was shown at all; a fresh store has no models to
  // offer.
  script->act<ModelListDialog>([&](ModelListDialog* aDialog) {
    listed = true;
    EXPECT_EQ(str(aDialog->GetTitle()), "Select a Model");
    EXPECT_EQ(aDialog->myList->GetItemCount(), 0);
    click(aDialog->myCancelButton);
  });
  sendCommand(frame, ConnectCommand);
  EXPECT_TRUE(listed) << "the model list opens right after connecting";
  ASSERT_NE(theSchema, nullptr);
  EXPECT_TRUE(theSchema->isOpen());
  EXPECT_TRUE(std::filesystem::exists(database()));
  expectConnectedSet(true);
  expectModelSetDisabled();
  // With no model open the title carries only the tool's name.
  EXPECT_EQ(str(frame->GetTitle()), "Kov Zelkor");

  sendCommand(frame, DisconnectCommand);
  EXPECT_EQ(theSchema, nullptr);
  expectConnectedSet(false);
  expectModelSetDisabled();

  closeZelkor(frame);
  frame = nullptr;
  // The driver, user and database are remembered, but the password must not be.
  std::string kept = settings();
  EXPECT_NE(kept.find("Driver=1"), std::string::npos) << kept;
  EXPECT_NE(kept.find("User=designer"), std::string::npos) << kept;
  EXPECT_NE(kept.find("Database=" + database()), std::string::npos) << kept;
  EXPECT_EQ(kept.find("secret"), std::string::npos) << "the password was stored: " << kept;
}

TEST_F(ConnectTest, AWrongPasswordIsRefusedAndTheRightOneStillWorks) {
  start();
  connect("secret");
  sendCommand(frame, DisconnectCommand);

  fill("kovfls", "designer", "wrong", database());
  // Tells the script a message box is expected next; its caption and text are recorded in
  // messages.
  script->message();
  sendCommand(frame, ConnectCommand);
  ASSERT_EQ(script->messages.size(), 1u);
  EXPECT_EQ(script->messages[0].caption, "Connection Error:");
  // rfind starting at 0 tests that the text begins with "ERROR IN ".
  EXPECT_EQ(script->messages[0].text.rfind("ERROR IN ", 0), 0u) << script->messages[0].text;
  EXPECT_EQ(theSchema, nullptr);
  expectConnectedSet(false);

  // The refusal must not spoil the store: the right password still connects.
  connect("secret");
  EXPECT_NE(theSchema, nullptr);
  expectConnectedSet(true);
}

#ifdef KOV_TEST_ACCESS_ODBCSYSINI
// The Access store, through the test build's ODBC driver of that name: the
// first connect makes the database file and the tool's tables in it, and a
// model stored there is offered again after reconnecting.
TEST_F(ConnectTest, AnAccessStoreIsMadeInANewDatabaseFileAndKeepsItsModels) {
  ::setenv("ODBCSYSINI", KOV_TEST_ACCESS_ODBCSYSINI, 1);
  ::unsetenv("ODBCINSTINI");
  // The file does not exist yet, and the first connect makes it.
  const std::string file = home.file("store/design.mdb");
  start();
  fill("kovmxs", "admin", "", file);
  script->act<ModelListDialog>([](ModelListDialog* aDialog) {
    EXPECT_EQ(aDialog->myList->GetItemCount(), 0);
    click(aDialog->myCancelButton);
  });
  sendCommand(frame, ConnectCommand);
  ASSERT_NE(theSchema, nullptr) << "no connection to " << file;
  EXPECT_TRUE(std::filesystem::exists(file));
  expectConnectedSet(true);

  // The model is written straight through the schema and committed, so it is in the file before
  // disconnecting.
  theSchema->startTransaction();
  DesignBuilder(*theSchema).model("Fleet");
  theSchema->commit();
  sendCommand(frame, DisconnectCommand);
  EXPECT_EQ(theSchema, nullptr);

  fill("kovmxs", "admin", "", file);
  std::vector<std::string> offered;
  script->act<ModelListDialog>([&](ModelListDialog* aDialog) {
    offered = labels(aDialog->myList);
    click(aDialog->myCancelButton);
  });
  sendCommand(frame, ConnectCommand);
  ASSERT_NE(theSchema, nullptr);
  // Reconnecting offers exactly the stored model.
  EXPECT_EQ(offered, std::vector<std::string>{"Fleet"});
}
#endif

TEST_F(ConnectTest, AMissingDirectoryIsAConnectionError) {
  start();
  // "nowhere" is never created, so the flat-file store cannot be made there.
  fill("kovfls", "designer", "secret", home.file("nowhere/database.kov"));
  script->message();
  sendCommand(frame, ConnectCommand);
  ASSERT_EQ(script->messages.size(), 1u);
  EXPECT_EQ(script->messages[0].caption, "Connection Error:");
  // The error text names the missing directory.
  EXPECT_NE(script->messages[0].text.find("nowhere"), std::string::npos)
      << script->messages[0].text;
  EXPECT_EQ(theSchema, nullptr);
}

TEST_F(ConnectTest, ConnectingWhileConnectedClosesTheOldConnectionFirst) {
  start();
  connect();
  // Kept to compare with the new connection's schema.
  ZKSchema* first = theSchema;
  std::filesystem::create_directories(home.file("other"));
  fill("kovfls", "designer", "secret", home.file("other/database.kov"));
  script->act<ModelListDialog>([&](ModelListDialog* aDialog) {
    // Checked while the list is shown, so the old schema must already be replaced by then.
    EXPECT_NE(theSchema, first) << "the model list is the new connection's";
    click(aDialog->myCancelButton);
  });
  sendCommand(frame, ConnectCommand);
  ASSERT_NE(theSchema, nullptr);
  EXPECT_NE(theSchema, first);
  EXPECT_TRUE(std::filesystem::exists(home.file("other/database.kov")));
  expectConnectedSet(true);
}

// The dialog on its own: which paths its OK accepts for which driver.
TEST_F(ConnectTest, TheDialogChecksTheDatabasePathOfItsDrivers) {
  // refusal holds the exact error text the dialog shows, or null when OK is to close the dialog.
  struct Case {
    const char* driver;
    const char* path;
    const char* refusal;  // null: accepted
  };
  // The extension check ignores case ("shop.MDB", "Database.KOV"), a bare ".mdb" is refused, and
  // the flat-file driver wants the file name database.kov itself, not just a directory.
  const Case cases[] = {
      {"kovmxs", "/data/shop.MDB", nullptr},
      {"kovmxs", "x.mdb", nullptr},
      {"kovmxs", ".mdb", "The path to the database should end in .mdb"},
      {"kovmxs", "/data/shop.mdb.bak", "The path to the database should end in .mdb"},
      {"kovmxs", "", "Please give a database"},
      {"kovfls", "/store/Database.KOV", nullptr},
      {"kovfls", "database.kov", nullptr},
      {"kovfls", "/store/database.kov.bak", "The path to the database should end in database.kov"},
      {"kovfls", "/store/", "The path to the database should end in database.kov"},
      {"kovfls", "", "Please give a database"},
  };
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.driver) + " " + c.path);
    // messages keeps every recorded box, so it is cleared for each case.
    script->messages.clear();
    bool focused = false;
    script->act<ConnectDialog>([&](ConnectDialog* aDialog) {
      aDialog->myDriverChoice->SetStringSelection(c.driver);
      aDialog->myDatabaseText->SetValue(c.path);
      click(aDialog->myOkButton);
      // Still modal after OK means OK refused; the focus is read before Cancel closes the dialog.
      if (aDialog->IsModal()) {
        focused = wxWindow::FindFocus() == aDialog->myDatabaseText;
        click(aDialog->myCancelButton);
      }
    });
    // Refused cases announce their message box before the dialog opens.
    if (c.refusal != nullptr) script->message();
    // The dialog is made and shown directly, without the frame's connect command, so no store is
    // touched.
    ConnectDialog dialog(frame, wxID_ANY, "Connect to Data...");
    int result = dialog.ShowModal();
    script->finish();
    if (c.refusal == nullptr) {
      EXPECT_EQ(result, wxOK);
      EXPECT_TRUE(script->messages.empty());
    } else {
      EXPECT_EQ(result, wxCANCEL);
      ASSERT_EQ(script->messages.size(), 1u);
      EXPECT_EQ(script->messages[0].caption, "Error:");
      EXPECT_EQ(script->messages[0].text, c.refusal);
      EXPECT_TRUE(focused) << "the database field has the focus";
    }
  }
}

TEST_F(ConnectTest, TheDialogShowsTheLastValuesButNoPassword) {
  start();
  {
    script->act<ConnectDialog>([](ConnectDialog* aDialog) {
      // On first use the driver offered is kovmxs.
      EXPECT_EQ(str(aDialog->myDriverChoice->GetStringSelection()), "kovmxs");
      EXPECT_TRUE(atLeast(aDialog, wxSize(306, 199)));
      aDialog->myDriverChoice->SetStringSelection("kovfls");
      aDialog->myUserText->SetValue("ann");
      aDialog->myPasswordText->SetValue("hidden");
      aDialog->myHostText->SetValue("nohost");
      aDialog->myDatabaseText->SetValue("/store/database.kov");
      std::string path = screenshot(aDialog, "zelkor-connect-dialog.png");
      EXPECT_TRUE(std::filesystem::exists(path));
      std::printf("screenshot: %s\n", path.c_str());
      click(aDialog->myOkButton);
    });
    // Made inside the block so it is destroyed before the second dialog, again, is built from the
    // remembered values.
    ConnectDialog dialog(frame, wxID_ANY, "Connect to Data...");
    EXPECT_EQ(dialog.ShowModal(), wxOK);
    script->finish();
  }
  ConnectDialog again(frame, wxID_ANY, "Connect to Data...");
  EXPECT_EQ(str(again.myDriverChoice->GetStringSelection()), "kovfls");
  EXPECT_EQ(str(again.myUserText->GetValue()), "ann");
  // Of the five values, only the password comes back empty.
  EXPECT_EQ(str(again.myPasswordText->GetValue()), "");
  EXPECT_EQ(str(again.myHostText->GetValue()), "nohost");
  EXPECT_EQ(str(again.myDatabaseText->GetValue()), "/store/database.kov");
}

TEST_F(ConnectTest, BrowsingPicksTheDatabasePath) {
  start();
  std::string store = home.file("store");
  std::string shop = home.file("shop.mdb");
  // Writes one byte so that shop.mdb exists as a file.
  std::ofstream(shop).put('\n');
  ConnectDialog dialog(frame, wxID_ANY, "Connect to Data...");
  dialog.myDatabaseText->SetValue("before");
  struct Case {
    const char* driver;
    std::string picked;  // empty: cancelled
    std::string field;
  };
  // An empty pick stands for a cancelled browse and must leave the field as it was; a directory
  // picked for kovfls gets "/database.kov" appended, and the Access file is taken as picked.
  const Case cases[] = {
      {"kovfls", "", "before"},
      {"kovfls", store, store + "/database.kov"},
      {"kovmxs", shop, shop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.driver) + " " + c.picked);
    // The answer is queued before the click that opens the request.
    script->pick(c.picked);
    dialog.myDriverChoice->SetStringSelection(c.driver);
    click(dialog.myBrowseButton);
    script->finish();
    EXPECT_EQ(str(dialog.myDatabaseText->GetValue()), c.field);
  }
  // One request per browse, the cancelled one included; the flat-file driver asks for a directory,
  // and the Access driver for an .mdb file.
  ASSERT_EQ(script->asked.size(), 3u);
  EXPECT_EQ(script->asked[0].kind, PathRequest::Directory);
  EXPECT_EQ(script->asked[0].message, "Select a Directory for the Database Files");
  EXPECT_EQ(script->asked[2].kind, PathRequest::OpenFile);
  EXPECT_EQ(script->asked[2].message, "Give a MS-Access Database");
  EXPECT_EQ(script->asked[2].wildcard, "*.mdb");
}

}  // namespace

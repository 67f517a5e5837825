// GuiFixture.h: a test of the running tool: a fresh working directory
// (for warning.log), fresh settings ($XDG_CONFIG_HOME), a scripted dialog
// hook, and the tool closed and disconnected afterwards.
#ifndef KOV_TESTS_ZELKOR_GUI_FIXTURE_H
#define KOV_TESTS_ZELKOR_GUI_FIXTURE_H

#include "GuiSupport.h"

#include <zelkor/gui/ConnectDialog.h>
#include <zelkor/gui/ModelListDialog.h>

#include <tests/drivers/files/TempDirectory.h>
#include <tests/zelkor/support/SchemaStore.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace kovtest {

class GuiTest : public ::testing::Test {
protected:
  void SetUp() override {
    cheapStorePasswords();
    myOldDirectory = std::filesystem::current_path();
    std::filesystem::current_path(home.path());
    ::setenv("XDG_CONFIG_HOME", home.file("config").c_str(), 1);
    script = std::make_unique<DialogScript>();
  }

  void TearDown() override {
    if (frame != nullptr && !wxTopLevelWindows.empty()) {
      script->finish();
      closeZelkor(frame);
    }
    script->finish();
    script.reset();
    EXPECT_EQ(theSchema, nullptr) << "the tool left a connection behind";
    std::filesystem::current_path(myOldDirectory);
  }

  void start() { frame = startZelkor(); }

  // Connects through the connect dialog to a flat-file store in the test's
  // directory; the model list that follows is cancelled.
  void connect(const std::string& aPassword = "secret") {
    std::filesystem::create_directories(home.file("store"));
    script->act<ConnectDialog>([aPassword, this](ConnectDialog* aDialog) {
      aDialog->myDriverChoice->SetStringSelection("kovfls");
      aDialog->myUserText->SetValue("designer");
      aDialog->myPasswordText->SetValue(aPassword);
      aDialog->myDatabaseText->SetValue(wxString::FromUTF8(home.file("store/database.kov")));
      click(aDialog->myOkButton);
    });
    script->act<ModelListDialog>([](ModelListDialog* aDialog) { click(aDialog->myCancelButton); });
    sendCommand(frame, zelkor::ConnectCommand);
    ASSERT_NE(theSchema, nullptr);
  }

  // Opens the stored model named aName through "Open...".
  void openModel(const std::string& aName) {
    script->act<ModelListDialog>([aName](ModelListDialog* aDialog) {
      selectItem(aDialog->myList, aName);
      click(aDialog->myOkButton);
    });
    sendCommand(frame, zelkor::OpenModelCommand);
  }

  // The settings file as the tool wrote it.
  std::string settingsFile() const { return home.file("config/Zelkor.conf"); }

  TempDirectory home;
  std::unique_ptr<DialogScript> script;
  MainFrame* frame = nullptr;

private:
  std::filesystem::path myOldDirectory;
};

}  // namespace kovtest

#endif

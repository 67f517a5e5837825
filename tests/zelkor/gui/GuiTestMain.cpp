// The GUI tests' main: the tool's application object without its main
// loop (each test starts and closes the tool itself), and wxWidgets'
// assertions turned into test failures.
#include <zelkor/gui/ZelkorApp.h>

#include <gtest/gtest.h>

#include <wx/init.h>

wxIMPLEMENT_APP_NO_MAIN(ZelkorApp);

namespace {

void failOnAssert(const wxString& aFile, int aLine, const wxString& aFunction,
                  const wxString& aCondition, const wxString& aMessage) {
  ADD_FAILURE_AT(aFile.utf8_str(), aLine)
      << "wxWidgets assertion in " << aFunction.utf8_str() << ": " << aCondition.utf8_str()
      << " " << aMessage.utf8_str();
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  wxSetAssertHandler(failOnAssert);
  if (!wxEntryStart(argc, argv)) return 1;
  // The tests close and reopen the main frame; no main loop runs to end.
  wxTheApp->SetExitOnFrameDelete(false);
  int result = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}

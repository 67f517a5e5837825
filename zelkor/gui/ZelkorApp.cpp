// ZelkorApp.cpp: start-up of the design tool.
#include <zelkor/gui/ZelkorApp.h>

#include <zelkor/gui/ErrorBoxes.h>
#include <zelkor/gui/ListIcons.h>
#include <zelkor/gui/MainFrame.h>
#include <zelkor/gui/WarningLog.h>

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

void ZelkorApp::prepare() {
  SetVendorName("Veltram");
  SetAppName("Zelkor");
  // Settings go where the desktop keeps them: $XDG_CONFIG_HOME/Zelkor.conf.
  wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
  // The settings file cannot be written into a directory that is missing.
  wxFileName::Mkdir(wxStandardPaths::Get().GetUserConfigDir(), wxS_DIR_DEFAULT,
                    wxPATH_MKDIR_FULL);
  Exception::setExceptionHandler(warningLogHandler);
  ListIcons::shared().make();
}

MainFrame* ZelkorApp::openMainFrame() {
  wxConfigBase* settings = wxConfigBase::Get();
  int x = settings->ReadLong("X", 50);
  int y = settings->ReadLong("Y", 50);
  int width = settings->ReadLong("Width", 650);
  int height = settings->ReadLong("Height", 400);
  MainFrame* frame = new MainFrame(nullptr, "Kov Zelkor", wxPoint(x, y), wxSize(width, height));
  SetTopWindow(frame);
  frame->Show(true);
  return frame;
}

bool ZelkorApp::OnInit() {
  prepare();
  openMainFrame();
  return true;
}

// A command let an exception escape: show it and go on.
bool ZelkorApp::OnExceptionInMainLoop() {
  zelkor::showingErrors(GetTopWindow(), "Error:", [] { throw; });
  return true;
}

void ZelkorApp::OnUnhandledException() {
  zelkor::showingErrors(nullptr, "Error:", [] { throw; });
}

int ZelkorApp::OnExit() {
  ListIcons::shared().release();
  return wxApp::OnExit();
}

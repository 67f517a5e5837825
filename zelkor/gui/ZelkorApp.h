// ZelkorApp.h: the design tool's application object.
//
// Start-up names the application ("Zelkor" by "Veltram"; the names of its
// settings file), installs warningLogHandler in the library, makes the
// image lists of the main frame's lists and opens the main frame where it
// was last closed (50, 50, 650 x 400 the first time).  The frame's
// destructor gives the image lists back (ListIcons) and writes the
// settings.
//
// The settings live in wxWidgets' default configuration object, a file
// under $XDG_CONFIG_HOME (~/.config): "X", "Y", "Width", "Height", and the
// connect dialog's last driver, user, host and database.  No password is
// ever stored.
//
// No exception ends the program from the event loop: a command that lets
// one escape has it shown, and the loop goes on.
//
// Thread-safety: GUI thread only.
#ifndef ZELKOR_GUI_ZELKOR_APP_H
#define ZELKOR_GUI_ZELKOR_APP_H

#include <wx/app.h>

class MainFrame;

class ZelkorApp : public wxApp {
public:
  bool OnInit() override;
  bool OnExceptionInMainLoop() override;
  void OnUnhandledException() override;
  int OnExit() override;

  // Steps 1 to 3 of start-up: names, exception handler, image lists.
  void prepare();
  // Steps 4 and 5: the main frame, placed from the settings, shown.
  MainFrame* openMainFrame();
};

wxDECLARE_APP(ZelkorApp);

#endif

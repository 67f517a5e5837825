// GuiSupport.h: driving zelkor's windows from tests, without timing.
//
// Modal dialogs are scripted: DialogScript is a modal-dialog hook that
// takes each dialog shown in turn from its queue of steps.  A step may
// answer a message box or a file or directory picker at once (nothing is
// shown), or act on one of the tool's own dialogs from inside its real
// modal loop (the step runs once the loop takes events) and so exercise
// its own OK and Cancel handlers.  A dialog the script does not expect is
// dismissed at once and fails the test; so does a step never used, and a
// dialog a step leaves open.  Tests thus never wait on a window.
//
// Events are sent the way the controls send them (sendCommand, click,
// selectItem), and run before the call returns.  pumpUntil lets the event
// loop run until a condition holds, with a generous bound that fails
// clearly.
#ifndef KOV_TESTS_ZELKOR_GUI_SUPPORT_H
#define KOV_TESTS_ZELKOR_GUI_SUPPORT_H

#include <zelkor/gui/MainFrame.h>
#include <zelkor/gui/PathPicker.h>
#include <zelkor/gui/ModelListCtrl.h>

#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace kovtest {

// A message box the tool showed: its caption and text.
struct ShownMessage {
  std::string caption;
  std::string text;
};

// A request for a path the tool made: what it asked.
struct AskedPath {
  zelkor::PathRequest::Kind kind;
  std::string message;
  std::string defaultName;
  std::string wildcard;
};

class DialogScript : public wxModalDialogHook, public zelkor::PathPicker {
public:
  DialogScript();
  ~DialogScript() override;

  // The next dialog is a message box; it is answered with anAnswer (wxID_OK,
  // wxID_YES, wxID_NO) and recorded in messages.
  DialogScript& message(int anAnswer = wxID_OK);
  // The next dialog is a file or directory picker: it "chooses" aPath (or is
  // cancelled when aPath is empty), and the request goes to asked.
  DialogScript& pick(const std::string& aPath);
  // The next dialog is a T: anAction runs on it inside its modal loop and
  // must end it (through the dialog's own buttons).
  template <class T>
  DialogScript& act(std::function<void(T*)> anAction) {
    return step(typeid(T).name(), [anAction](wxDialog* aDialog) {
      T* dialog = dynamic_cast<T*>(aDialog);
      if (dialog == nullptr) return false;
      runInside(aDialog, [anAction, dialog] { anAction(dialog); });
      return true;
    });
  }

  // Checks that every step was used; further dialogs fail the test.
  void finish();

  std::vector<ShownMessage> messages;
  std::vector<AskedPath> asked;

  wxString pick(wxWindow* aParent, const zelkor::PathRequest& aRequest) override;

protected:
  int Enter(wxDialog* aDialog) override;
  void Exit(wxDialog*) override {}

private:
  struct Step {
    std::string what;
    // True when it took the dialog; then myAnswer is the result, or
    // wxID_NONE for a dialog shown for real.  Null for a picker step.
    std::function<bool(wxDialog*)> take;
    // The path a picker step chooses.
    std::string path;
  };

  DialogScript& step(const std::string& aWhat, std::function<bool(wxDialog*)> aTake);
  static void runInside(wxDialog* aDialog, std::function<void()> anAction);

  std::deque<Step> mySteps;
  int myAnswer = wxID_NONE;
};

// Sends a menu command to the frame, as its menu, tool and context menu do.
void sendCommand(MainFrame* aFrame, int aCommand);
// Sends a button's click to its window.
void click(wxWindow* aButton);
// Selects the item of aList whose label is aLabel (the list then reports
// the selection); fails the test when there is none.
void selectItem(wxListCtrl* aList, const std::string& aLabel);
// The labels of aList, in the order it shows them.
std::vector<std::string> labels(const wxListCtrl* aList);
std::vector<int> icons(const wxListCtrl* aList);

// Lets the event loop run until aCondition holds; fails the test after a
// generous number of rounds.
bool pumpUntil(const std::function<bool()>& aCondition, const std::string& aWhat);

// Starts the tool as its program does, with the settings of the test.
MainFrame* startZelkor();
// Closes the frame as its window's close box does and waits until it is gone.
void closeZelkor(MainFrame* aFrame);

// Lets aWindow paint until the display shows it as it stands.
void waitUntilPainted(wxWindow* aWindow);
// Draws aWindow into a PNG file named aName under $KOV_SCREENSHOT_DIR (or
// the working directory); answers the path.
std::string screenshot(wxWindow* aWindow, const std::string& aName);

std::string str(const wxString& aText);

}  // namespace kovtest

#endif

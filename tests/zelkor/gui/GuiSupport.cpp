// GuiSupport.cpp: scripted dialogs and event helpers for the GUI tests.
#include "GuiSupport.h"

#include "ScreenCapture.h"

#include <zelkor/gui/ZelkorApp.h>

#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/utils.h>

#include <cstdlib>
#include <filesystem>

namespace kovtest {

// Converting through UTF-8 lets labels with non-ASCII text compare equal to std::string literals.
std::string str(const wxString& aText) { return std::string(aText.utf8_str()); }

// Registering the hook and installing the picker are undone in reverse order by the destructor, so
// no dialog or path request reaches a destroyed script.
DialogScript::DialogScript() {
  Register();
  zelkor::setPathPicker(this);
}

DialogScript::~DialogScript() {
  zelkor::setPathPicker(nullptr);
  Unregister();
}

// Returning *this lets steps chain, as in pick(path).message().
DialogScript& DialogScript::step(const std::string& aWhat,
                                 std::function<bool(wxDialog*)> aTake) {
  mySteps.push_back({aWhat, std::move(aTake), ""});
  return *this;
}

DialogScript& DialogScript::message(int anAnswer) {
  // A dialog that is not a message box makes take false, which Enter reports as a mismatch;
  // otherwise Enter returns myAnswer without showing the box.
  return step("a message box", [this, anAnswer](wxDialog* aDialog) {
    auto* box = dynamic_cast<wxMessageDialogBase*>(aDialog);
    if (box == nullptr) return false;
    messages.push_back({str(box->GetCaption()), str(box->GetMessage())});
    myAnswer = anAnswer;
    return true;
  });
}

DialogScript& DialogScript::pick(const std::string& aPath) {
  // A null take marks a picker step: Enter counts it as a mismatch, so a real dialog shown where a
  // picker was expected fails the test.
  mySteps.push_back({"a file or directory picker", nullptr, aPath});
  return *this;
}

wxString DialogScript::pick(wxWindow*, const zelkor::PathRequest& aRequest) {
  // The request is recorded before the checks, so asked also shows unexpected requests.
  asked.push_back({aRequest.kind, str(aRequest.message), str(aRequest.defaultName),
                   str(aRequest.wildcard)});
  if (mySteps.empty() || mySteps.front().take) {
    ADD_FAILURE() << "unexpected request for a path: " << str(aRequest.message);
    return wxString();
  }
  std::string path = mySteps.front().path;
  mySteps.pop_front();
  return wxString::FromUTF8(path);
}

void DialogScript::runInside(wxDialog* aDialog, std::function<void()> anAction) {
  // CallAfter holds the action until the dialog's own modal loop handles events, so the action
  // runs inside the real loop; a dialog still modal afterwards is ended with wxCANCEL so the test
  // cannot hang.
  aDialog->CallAfter([aDialog, anAction] {
    anAction();
    if (aDialog->IsModal()) {
      ADD_FAILURE() << "the script left the dialog \"" << str(aDialog->GetTitle()) << "\" open";
      aDialog->EndModal(wxCANCEL);
    }
  });
}

int DialogScript::Enter(wxDialog* aDialog) {
  // The class name, title and message text serve only to name the dialog in failure messages.
  std::string title = str(aDialog->GetClassInfo()->GetClassName()) + " \"" +
                      str(aDialog->GetTitle()) + "\"";
  if (auto* box = dynamic_cast<wxMessageDialogBase*>(aDialog)) {
    title += ": " + str(box->GetMessage());
  }
  if (mySteps.empty()) {
    ADD_FAILURE() << "unexpected dialog " << title;
    return wxID_CANCEL;
  }
  Step next = mySteps.front();
  mySteps.pop_front();
  // An act step never sets myAnswer, so Enter returns wxID_NONE and the hook lets the dialog be
  // shown for real.
  myAnswer = wxID_NONE;
  if (!next.take || !next.take(aDialog)) {
    ADD_FAILURE() << "expected " << next.what << ", got the dialog " << title;
    return wxID_CANCEL;
  }
  return myAnswer;
}

void DialogScript::finish() {
  // Clearing the queue means TearDown's second call to finish reports nothing again.
  for (const Step& left : mySteps) ADD_FAILURE() << "expected " << left.what << ", none came";
  mySteps.clear();
}

void sendCommand(MainFrame* aFrame, int aCommand) {
  wxCommandEvent command(wxEVT_MENU, aCommand);
  command.SetEventObject(aFrame);
  // ProcessWindowEvent runs the handlers before it returns, so no event loop is needed.
  aFrame->ProcessWindowEvent(command);
}

void click(wxWindow* aButton) {
  wxCommandEvent command(wxEVT_BUTTON, aButton->GetId());
  command.SetEventObject(aButton);
  aButton->ProcessWindowEvent(command);
}

// Only the first item with the label is selected.
void selectItem(wxListCtrl* aList, const std::string& aLabel) {
  for (long item = 0; item < aList->GetItemCount(); ++item) {
    if (str(aList->GetItemText(item)) == aLabel) {
      aList->SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
      return;
    }
  }
  ADD_FAILURE() << "no item \"" << aLabel << "\" in the list";
}

std::vector<std::string> labels(const wxListCtrl* aList) {
  std::vector<std::string> texts;
  for (long item = 0; item < aList->GetItemCount(); ++item) {
    texts.push_back(str(aList->GetItemText(item)));
  }
  return texts;
}

std::vector<int> icons(const wxListCtrl* aList) {
  std::vector<int> numbers;
  for (long item = 0; item < aList->GetItemCount(); ++item) {
    wxListItem info;
    info.SetId(item);
    info.SetMask(wxLIST_MASK_IMAGE);
    aList->GetItem(info);
    numbers.push_back(info.GetImage());
  }
  return numbers;
}

// The condition is checked before and after each pump, so one that already holds returns without
// running the loop; at most 20000 rounds with a 1 ms sleep each.
bool pumpUntil(const std::function<bool()>& aCondition, const std::string& aWhat) {
  // Each round hands the loop what is pending; a bound in rounds, not in
  // time, so a loaded machine only makes it slower.
  for (int round = 0; round < 20000; ++round) {
    if (aCondition()) return true;
    wxTheApp->Yield(true);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    if (aCondition()) return true;
    wxMilliSleep(1);
  }
  ADD_FAILURE() << "gave up waiting for " << aWhat;
  return false;
}

MainFrame* startZelkor() {
  // OnInit is called directly because no main loop runs.
  wxGetApp().OnInit();
  MainFrame* frame = dynamic_cast<MainFrame*>(wxGetApp().GetTopWindow());
  EXPECT_NE(frame, nullptr);
  return frame;
}

void closeZelkor(MainFrame* aFrame) {
  aFrame->Close();
  // Closing may finish only when the loop runs, so the loop is pumped until no top-level window is
  // left.
  pumpUntil([] { return wxTopLevelWindows.empty(); }, "the main frame to go");
}

void waitUntilPainted(wxWindow* aWindow) {
  // Until it is on the screen and has painted once more (a window just
  // shown may not be mapped yet, and the screen then still holds what was
  // there before), then a few rounds over for its controls.  Bounded in
  // rounds: a slow machine only waits longer.
  bool painted = false;
  auto notePaint = [&painted](wxPaintEvent& anEvent) {
    painted = true;
    anEvent.Skip();
  };
  // The handler captures a local by reference, so it is unbound before returning.
  aWindow->Bind(wxEVT_PAINT, notePaint);
  aWindow->Raise();
  aWindow->Refresh();
  for (int round = 0; round < 2000 && !(painted && aWindow->IsShownOnScreen()); ++round) {
    wxTheApp->Yield(true);
    wxTheApp->ProcessPendingEvents();
    wxMilliSleep(2);
  }
  aWindow->Unbind(wxEVT_PAINT, notePaint);
  for (int round = 0; round < 50; ++round) {
    wxTheApp->Yield(true);
    wxTheApp->ProcessPendingEvents();
    wxMilliSleep(2);
  }
}

std::string screenshot(wxWindow* aWindow, const std::string& aName) {
  const char* directory = std::getenv("KOV_SCREENSHOT_DIR");
  std::string path = std::string(directory != nullptr ? directory : ".") + "/" + aName;
  // A failure to make the directory does not throw; it shows up later as a failed SaveFile naming
  // the path.
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  waitUntilPainted(aWindow);
  // The window as the display shows it: its client area, and the window
  // manager's decorations around it where there are any (the toolkit's
  // rectangle of a decorated window may leave the bottom of the client
  // area out).
  wxRect client(aWindow->ClientToScreen(wxPoint(0, 0)), aWindow->GetClientSize());
  wxImage picture = captureScreen(aWindow->GetScreenRect().Union(client));
  EXPECT_TRUE(picture.IsOk()) << "the display could not be read";
  // The PNG handler is added only if it is missing, so it is never registered twice.
  if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
  EXPECT_TRUE(picture.IsOk() && picture.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG))
      << path;
  return path;
}

}  // namespace kovtest

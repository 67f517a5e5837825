// MainFrameGenerate.cpp: "Generate Sourcecode": the file dialog and the
// report around the header generator.
#include <zelkor/gui/MainFrame.h>

#include <zelkor/generator/HeaderGenerator.h>
#include <zelkor/gui/ErrorBoxes.h>
#include <zelkor/gui/PathPicker.h>
#include <zelkor/gui/Text.h>

#include <string>

using namespace zelkor;

void MainFrame::onGenerate(wxCommandEvent&) {
  if (myModel == nullptr || theSchema == nullptr) {
    showMessage(this, "Error:", "Select a model first");
    return;
  }
  wxString path = pathPicker().pick(
      this, {PathRequest::SaveFile, "Save Model as...", toWx(myModel->getName()) + ".h", "*.h"});
  if (path.empty()) return;
  std::string modelHeader = static_cast<const char*>(fromWx(path));
  GenerationResult result = generateHeaders(*theSchema, myModel, modelHeader);
  // The headers went out, all or some: the design's versions are closed
  // and the undo history is gone (HeaderGenerator.h).
  bool closed = result.outcome == GenerationResult::Written ||
                result.outcome == GenerationResult::PartlyWritten;
  if (closed) myHistoryEnded = true;
  const wxString historyEnded =
      "A generation ends the undo history: what was changed before it can no longer be undone.";
  if (result.succeeded()) {
    std::string fileName = modelHeader.substr(modelHeader.rfind('/') + 1);
    showMessage(this, "Generation succeeded:",
                "The headers are in " + toWx(headerDirectory(modelHeader).c_str()) + ": " +
                    toWx(fileName.c_str()) + " and one header per class.\n" + historyEnded);
    return;
  }
  wxString message = toWx(result.message());
  if (closed) message += "\n" + historyEnded;
  showMessage(this, "Generation not succeeded:", message);
}

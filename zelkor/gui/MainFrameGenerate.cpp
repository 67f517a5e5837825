// MainFrameGenerate.cpp: "Generate Sourcecode": the file dialog and the
// report around the header generator.
#include <zelkor/gui/MainFrame.h>

#include <zelkor/generator/HeaderGenerator.h>
#include <zelkor/gui/ErrorBoxes.h>
#include <zelkor/gui/PathPicker.h>
#include <zelkor/gui/Text.h>


using namespace zelkor;

void MainFrame::onGenerate(wxCommandEvent&) {
  if (myModel == nullptr || theSchema == nullptr) {
    showMessage(this, "Error:", "Select a model first");
    return;
  }
  wxString path = pathPicker().pick(
      this, {PathRequest::SaveFile, "Save Model as...", toWx(myModel->getName()) + ".h", "*.h"});
  if (path.empty()) return;
  GenerationResult result =
      generateHeaders(*theSchema, myModel, static_cast<const char*>(fromWx(path)));
  if (!result.succeeded()) showMessage(this, "Generation not succeeded:", toWx(result.message()));
}

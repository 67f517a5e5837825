// HeaderGenerator.cpp: check, close the versions, write the headers.
#include <zelkor/generator/HeaderGenerator.h>

#include <zelkor/generator/DesignCheck.h>
#include <zelkor/generator/HeaderText.h>
#include <zelkor/model/InTransaction.h>
#include <zelkor/model/Members.h>

namespace zelkor {

namespace {

// An already closed item is left as it is, so generating again does not raise its version;
// otherwise, for example, version 3 becomes 4.
void closeItem(auto* anItem) {
  if (anItem->getClosed()) return;
  anItem->setModelVersion(anItem->getModelVersion() + 1);
  anItem->setClosed(true);
}

// Empties the undo and redo history (a generation starts a transaction,
// which has emptied redo already).
void forgetHistory(Model& aSchema) {
  int kept = aSchema.getMaxUndoSize();
  // Setting the limit to 0 drops the history; restoring it keeps undo working for later edits.
  aSchema.setMaxUndoSize(0);
  aSchema.setMaxUndoSize(kept);
}

std::string failedFile(const std::string& aPath, const std::string& aReason) {
  return aPath + ": " + aReason;
}

// The class headers go beside the model header: one of them would be
// written over it when the model header carries a class header's name.
String headerClash(ZKModel* aModel, const std::string& aModelHeaderPath) {
  std::string::size_type slash = aModelHeaderPath.rfind('/');
  std::string fileName =
      slash == std::string::npos ? aModelHeaderPath : aModelHeaderPath.substr(slash + 1);
  for (ZKClass* klass : elementsOf(aModel->getClasses())) {
    // Exact, case-sensitive file name match: model header "out/Car.h" and class "Car" clash.
    if (fileName != static_cast<const char*>(klass->getName() + ".h")) continue;
    return String("The model header ") + aModelHeaderPath.c_str() +
           " would be written over by the header of the class \"" + klass->getName() +
           "\": save the model header under another name.";
  }
  return String();
}

}  // namespace

// Written gives empty text; Failed has no heading, so its one message stands alone; the others
// give a heading, then one problem per line.
String GenerationResult::message() const {
  String text;
  switch (outcome) {
    case Written: return text;
    case Refused: text = "The model cannot be generated:"; break;
    case Failed: break;
    case PartlyWritten: text = "These headers could not be written:"; break;
  }
  for (const String& problem : problems) {
    if (text.size() > 0) text += "\n";
    text += problem;
  }
  return text;
}

HeaderWriter& defaultHeaderWriter() {
  static HeaderWriter writer;
  return writer;
}

void closeDesign(Model& aSchema, ZKModel* aModel, const Timestamp& aNow) {
  inTransaction(aSchema, [&] {
    for (ZKClass* klass : elementsOf(aModel->getClasses())) closeItem(klass);
    closeItem(aModel);
    // The closing time is set only when it differs, so an equal time is not written again.
    if (aModel->getClosingTime() != aNow) aModel->setClosingTime(aNow);
  });
  // Forgotten after the transaction, so the closing cannot be undone.
  forgetHistory(aSchema);
}

std::string generateClass(ZKClass* aClass, const std::string& aDirectory,
                          HeaderWriter& aWriter) {
  std::string path = aDirectory + "/" + static_cast<const char*>(aClass->getName()) + ".h";
  std::string failure = aWriter.write(path, classHeader(aClass));
  // Empty on success, otherwise "path: reason".
  return failure.empty() ? failure : failedFile(path, failure);
}

GenerationResult generateHeaders(Model& aSchema, ZKModel* aModel,
                                 const std::string& aModelHeaderPath, const Timestamp& aNow,
                                 HeaderWriter& aWriter) {
  GenerationResult result;
  try {
    // Every check runs before anything is closed or written; a refused design stays untouched.
    result.problems = checkDesign(aModel);
    String clash = headerClash(aModel, aModelHeaderPath);
    if (clash.size() > 0) result.problems.push_back(clash);
    if (!result.problems.empty()) {
      result.outcome = GenerationResult::Refused;
      return result;
    }
    // The design is closed before any file is written and stays closed when writes fail
    // (PartlyWritten).
    closeDesign(aSchema, aModel, aNow);
    std::string failure = aWriter.write(aModelHeaderPath, modelHeader(aModel));
    // A failed model header does not stop the class headers: every file is tried.
    if (!failure.empty()) {
      result.problems.push_back(failedFile(aModelHeaderPath, failure).c_str());
    }
    std::string directory = headerDirectory(aModelHeaderPath);
    for (ZKClass* klass : elementsOf(aModel->getClasses())) {
      failure = generateClass(klass, directory, aWriter);
      if (!failure.empty()) result.problems.push_back(failure.c_str());
    }
    if (!result.problems.empty()) result.outcome = GenerationResult::PartlyWritten;
  } catch (const Exception& anError) {
    result.outcome = GenerationResult::Failed;
    result.problems.assign(1, anError.getMessage());
  }
  return result;
}

}  // namespace zelkor

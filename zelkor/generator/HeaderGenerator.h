// HeaderGenerator.h: writing the headers of a designed model.
//
// generateHeaders() is the whole "Generate Sourcecode" command but for its
// dialogs:
//   1. checkDesign(): a design that cannot compile is refused, and nothing
//      changes; so is a model header path whose file name is a class
//      header's ("Car.h" in a model with a class Car), which the class
//      header would be written over;
//   2. closeDesign(): in one transaction on the tool's connection, every
//      class with changes since the last generation, and then the model,
//      gets the next version and counts as closed; the model's closing time
//      becomes aNow.  Then the connection's undo history goes: Undo never
//      reaches back past a generation;
//   3. the model header at aModelHeaderPath, and one header per class
//      beside it (in the model header's directory), each complete or not
//      at all.  A header that cannot be written does not stop the others;
//      the result names every one with its reason.
// The new versions stay committed whatever happens to the files: they are
// what the headers declare, and a second run without changes writes the
// same versions again.
//
// Why a class that counts as closed has the layout it had when its version
// was generated, whatever the user undoes and redoes:
//   - every edit that can change a class's layout marks the class as
//     changed (DesignEdits.h);
//   - Undo and Redo bring back every stored value of what they replay,
//     marks included, and the items the transaction removed or added; the
//     headers take items in creation order (HeaderText.h), so a class whose
//     mark comes back has its layout back too;
//   - Undo stops at the last generation.  Taking back the generation, or a
//     change made before it, would bring back a lower version and an
//     "unchanged" mark under which a later generation writes another
//     layout than the store an application built on the first one keeps.
//
// Library errors end the run (after rolling back the transaction the run
// started, should it still be open) and come back in the result, never as
// exceptions.
//
// Thread-safety: used on the thread that owns the tool's connection.
#ifndef ZELKOR_GENERATOR_HEADER_GENERATOR_H
#define ZELKOR_GENERATOR_HEADER_GENERATOR_H

#include <zelkor/generator/HeaderFiles.h>
#include <zelkor/model/ZKSchema.h>

#include <string>
#include <vector>

namespace zelkor {

struct GenerationResult {
  enum Outcome {
    Written,       // every header written
    Refused,       // the design cannot be generated: problems
    Failed,        // the library raised an error: problems holds its message
    PartlyWritten  // problems lists the headers not written, with why
  };
  Outcome outcome = Written;
  std::vector<String> problems;

  bool succeeded() const { return outcome == Written; }
  // What the user is told when it did not succeed.
  String message() const;
};

// The writer that puts headers on disk.
HeaderWriter& defaultHeaderWriter();

GenerationResult generateHeaders(Model& aSchema, ZKModel* aModel,
                                 const std::string& aModelHeaderPath,
                                 const Timestamp& aNow = Timestamp(),
                                 HeaderWriter& aWriter = defaultHeaderWriter());

void closeDesign(Model& aSchema, ZKModel* aModel, const Timestamp& aNow);

// Writes the header of aClass into aDirectory; why it failed, or empty.
std::string generateClass(ZKClass* aClass, const std::string& aDirectory,
                          HeaderWriter& aWriter = defaultHeaderWriter());

}  // namespace zelkor

#endif

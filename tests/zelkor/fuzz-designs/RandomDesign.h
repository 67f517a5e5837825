// RandomDesign.h: a random design made through the design dialogs' checks.
//
// buildDesign() makes, from a seed alone, a model of 1 to 6 classes (some
// abstract, some below others, an abstract class with only abstract
// classes below it among them), attributes of every type, associations of
// every plurality (self-associations and associations between a class and
// one above or below it among them), then renames and edits some of it, as
// a user would in the dialogs: each name is drawn from the hostile
// vocabulary (Vocabulary.h) and offered to the dialog's check
// (DesignRules.h) before the edit is saved (DesignEdits.h).  A refused name
// is drawn again, and after a few refusals replaced by a plain one; every
// refusal is kept with its message.  A message must say what to change
// (rename, shorten, select another, how to form a name, or one of the
// dialogs' fixed texts); one that does not is a fault.
//
// Thread-safety: on the thread that owns the schema.
#ifndef KOV_TESTS_ZELKOR_FUZZ_DESIGNS_RANDOM_DESIGN_H
#define KOV_TESTS_ZELKOR_FUZZ_DESIGNS_RANDOM_DESIGN_H

#include <zelkor/model/ZKSchema.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fuzzdesigns {

struct BuiltDesign {
    ZKModel* model = nullptr;
    std::string modelName;
    // Every refusal's message, in order.
    std::vector<std::string> refusals;
    // What must not happen: a refusal that does not say what to change.
    std::vector<std::string> faults;
    int edits = 0;  // renames, type changes and deletions saved after the design
};

// Makes the design of aSeed in aSchema, an open store of the tool's model
// holding nothing yet.  Raises the library's errors.
BuiltDesign buildDesign(Model& aSchema, std::uint64_t aSeed);

// The shapes aModel has, each once, as the figures count them: "a class
// below another", "an abstract class with only abstract classes below
// it", "a one-to-one association", "a one-to-many association", "a
// many-to-many association", "a self-association", "an association
// between a class and one below it".
std::vector<std::string> shapesOf(ZKModel* aModel);

// The reason of a refusal: its message with the quoted names, the numbers
// and the names the stores compose taken out, so that refusals for one
// reason count together.
std::string reasonOf(const std::string& aMessage);

}  // namespace fuzzdesigns

#endif

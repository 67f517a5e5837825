// DesignModule.h: what a compiled design hands the design fuzzer.
//
// The fuzzer compiles each design it generates, with the headers zelkor
// wrote for it, into a shared module of its own (ModuleSource.h writes the
// module's source); it loads the module and asks it, through the entry
// kov_fuzz_design_module, to make the design's model, to store an object
// of every concrete class with a value in every attribute and links
// through every association, and to read all of it back.  Each module is
// loaded on its own (RTLD_LOCAL, hidden symbols), as the designs of two
// modules name their classes alike.
//
// Thread-safety: on the thread that owns the model.
#ifndef KOV_TESTS_ZELKOR_FUZZ_DESIGNS_DESIGN_MODULE_H
#define KOV_TESTS_ZELKOR_FUZZ_DESIGNS_DESIGN_MODULE_H

#include <db/Model.h>

#include <string>

namespace fuzzdesigns {

struct DesignModule {
    // A new model of the design, not open; given back to destroy().
    Kov::Model* (*make)();
    void (*destroy)(Kov::Model* aModel);
    // Stores the objects with their values and links in one transaction
    // and keeps their ids for readBack() (the last store's).
    void (*store)(Kov::Model& aModel);
    // Reads every stored object again by its id and checks every value and
    // both ends of every link; one line per difference, empty when none.
    std::string (*readBack)(Kov::Model& aModel);
    // Runs a selection per class with conditions on its attributes and its
    // association ends, sorted by an attribute, and reads it to its end.
    void (*select)(Kov::Model& aModel);
    // How many values and link ends readBack() checks.
    int checks;
};

}  // namespace fuzzdesigns

// The name of the entry each module exports.
#define KOV_FUZZ_DESIGN_ENTRY "kov_fuzz_design_module"

#endif

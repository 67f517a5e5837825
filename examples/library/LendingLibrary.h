// LendingLibrary.h: the example application's model.
//
// model/ holds the headers exactly as the model design tool generates them:
// Library.h declares the classes, one header per persistent class holds its
// attributes, association members, accessors and handle().  The generated
// model declares no indices, so the application derives from it and adds
// them after the generated declarations; the SQL stores create them, the
// flat-file store keeps none.
#ifndef KOV_EXAMPLES_LIBRARY_LENDING_LIBRARY_H
#define KOV_EXAMPLES_LIBRARY_LENDING_LIBRARY_H

#include "model/Library.h"

class LendingLibrary : public Library {
public:
    void defineModel() override {
        Library::defineModel();
        getBookClass()->addIndex("Isbn", true);
        getAuthorClass()->addIndex("Name", false);
        getMemberClass()->addIndex("CardNumber", true);
        getLoanClass()->addIndex("Due", false);
    }
};

#endif

/*
 * A Model named "Notes" whose defineModel sets version 1 and registers Notebook and Note with
 * their factories, keeping the Class pointers that callers use to make instances.
 */
#ifndef _NOTES_H_
#define _NOTES_H_

#include <db/lib.h>

#include "Notebook.h"
#include "Note.h"

class Notes : public Model
{
private:
  Class* myNotebookClass;
  Class* myNoteClass;
public:
  Class* getNotebookClass() const {
    return myNotebookClass;
  }

  Class* getNoteClass() const {
    return myNoteClass;
  }

  Notes() : Model("Notes") {;}

  void defineModel() {
    setVersion(1);
    myNotebookClass = addClass("Notebook",1,Notebook::getInstance);
    myNoteClass = addClass("Note",1,Note::getInstance);
  }
};

#endif

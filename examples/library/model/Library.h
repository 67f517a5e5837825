/*
 * Declares the Library model at version 1. It has six classes, each at version 1 with the factory
 * that makes its instances; Item is marked abstract, and Book and Recording are made its
 * subclasses. defineModel() fills the class pointers the getters return, so they are meaningful
 * only after it has run.
 */
#ifndef _LIBRARY_H_
#define _LIBRARY_H_

#include <db/lib.h>

#include "Item.h"
#include "Book.h"
#include "Recording.h"
#include "Author.h"
#include "Member.h"
#include "Loan.h"

class Library : public Model
{
private:
  Class* myItemClass;
  Class* myBookClass;
  Class* myRecordingClass;
  Class* myAuthorClass;
  Class* myMemberClass;
  Class* myLoanClass;
public:
  Class* getItemClass() const {
    return myItemClass;
  }

  Class* getBookClass() const {
    return myBookClass;
  }

  Class* getRecordingClass() const {
    return myRecordingClass;
  }

  Class* getAuthorClass() const {
    return myAuthorClass;
  }

  Class* getMemberClass() const {
    return myMemberClass;
  }

  Class* getLoanClass() const {
    return myLoanClass;
  }

  Library() : Model("Library") {;}

  void defineModel() {
    setVersion(1);
    myItemClass = addClass("Item",1,Item::getInstance);
    /* With Item abstract and the root of Book and Recording, dumpStore selects all of them through
       Item and skips the two subclasses. */
    myItemClass->setAbstract();
    myBookClass = addClass("Book",1,Book::getInstance);
    myRecordingClass = addClass("Recording",1,Recording::getInstance);
    myAuthorClass = addClass("Author",1,Author::getInstance);
    myMemberClass = addClass("Member",1,Member::getInstance);
    myLoanClass = addClass("Loan",1,Loan::getInstance);
    myBookClass->subclassOf(myItemClass);
    myRecordingClass->subclassOf(myItemClass);
  }
};

#endif

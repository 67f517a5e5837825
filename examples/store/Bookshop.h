/*
 * A Model named "Bookshop" whose defineModel sets version 1 and registers Author and Book with
 * their factories, keeping the Class pointers used to make new instances.
 */
#ifndef _BOOKSHOP_H_
#define _BOOKSHOP_H_

#include <db/lib.h>

#include "Author.h"
#include "Book.h"

class Bookshop : public Model
{
private:
  Class* myAuthorClass;
  Class* myBookClass;
public:
  Class* getAuthorClass() const {
    return myAuthorClass;
  }

  Class* getBookClass() const {
    return myBookClass;
  }

  Bookshop() : Model("Bookshop") {;}

  void defineModel() {
    setVersion(1);
    myAuthorClass = addClass("Author",1,Author::getInstance);
    myBookClass = addClass("Book",1,Book::getInstance);
  }
};

#endif

/*
 * A Book is an Item with a page count, ISBN, edition and a cover blob. handle() runs Item::handle
 * first, so a Book's line lists the Item fields before its own. Like Item's setters, these call
 * change() only when the new value differs.
 */
#ifndef _BOOK_H_
#define _BOOK_H_

#include <db/lib.h>


class Book : public Item
{
private:
  int myPages;
  String myIsbn;
  unsigned int myEdition;
  Blob myCover;
public:
  Book(Class* aClass) : Item(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Book,aClass);
  }

  void setPages(const int& aVal) {
    if (myPages != aVal) {
      change();
      myPages = aVal;
    }
  }

  const int& getPages() const {
    return myPages;
  }

  void setIsbn(const String& aVal) {
    if (myIsbn != aVal) {
      change();
      myIsbn = aVal;
    }
  }

  const String& getIsbn() const {
    return myIsbn;
  }

  void setEdition(const unsigned int& aVal) {
    if (myEdition != aVal) {
      change();
      myEdition = aVal;
    }
  }

  const unsigned int& getEdition() const {
    return myEdition;
  }

  /* Blobs are compared with !=, so assigning an equal cover does not call change(). */
  void setCover(const Blob& aVal) {
    if (myCover != aVal) {
      change();
      myCover = aVal;
    }
  }

  const Blob& getCover() const {
    return myCover;
  }

  void handle(Handler* h) {
    Item::handle(h);
    h->handleInt("Pages",myPages);
    h->handleString("Isbn",myIsbn,17);
    h->handleUInt("Edition",myEdition);
    h->handleBlob("Cover",myCover);
  }
};

#endif

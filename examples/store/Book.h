/*
 * A persistent book with a title (length 60), price, stock flag, publication timestamp and the one
 * end of the "Wrote" association to Author. Plain setters call change() and assign only when the
 * value differs. The link is different: setauthor goes through set() and getauthor calls get()
 * before returning, as Author's book list does. Author::getbooks lists the books linked this way,
 * which is how the store example lists its shop.
 */
#ifndef _BOOK_H_
#define _BOOK_H_

#include <db/lib.h>

class Author;

class Book : public Instance
{
private:
  String myTitle;
  double myPrice;
  bool myInStock;
  Timestamp myPublished;
  OneAssociated<Author> myauthor;
public:
  Book(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Book,aClass);
  }

  void setTitle(const String& aVal) {
    if (myTitle != aVal) {
      change();
      myTitle = aVal;
    }
  }

  const String& getTitle() const {
    return myTitle;
  }

  void setPrice(const double& aVal) {
    if (myPrice != aVal) {
      change();
      myPrice = aVal;
    }
  }

  const double& getPrice() const {
    return myPrice;
  }

  void setInStock(const bool& aVal) {
    if (myInStock != aVal) {
      change();
      myInStock = aVal;
    }
  }

  const bool& getInStock() const {
    return myInStock;
  }

  void setPublished(const Timestamp& aVal) {
    if (myPublished != aVal) {
      change();
      myPublished = aVal;
    }
  }

  const Timestamp& getPublished() const {
    return myPublished;
  }

  void setauthor(Author* i) {
    set(myauthor,(Instance*)i);
  }

  Author* getauthor() {
    get(myauthor);
    return myauthor;
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Title",myTitle,60);
    h->handleDouble("Price",myPrice);
    h->handleBool("InStock",myInStock);
    h->handleTimestamp("Published",myPublished);
    /* This end is declared Association::Restricted, while Author's "Wrote" end is declared with no
       such option. */
    h->handleOneAssociated("Wrote","author",&myauthor,Association::Restricted);
  }
};

#endif

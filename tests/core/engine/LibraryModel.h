// LibraryModel.h: a small model in the form the header generator writes,
// for the tests of opening, upgrading and selecting.
//
//   Item (abstract)          Title, Year
//     Book : Item            Pages
//     Magazine : Item        Issue, Glossy (a bool)
//   Author                   Name
//   Shelf                    Label
//   Authorship   Item.Authors (many, list) <-> Author.Items (many, vector)
//   Placement    Item.Shelf (one, cascading) <-> Shelf.Items (many, list)
//
// The model's and the classes' versions are given to the constructor, so a
// test can declare a newer model against a store an older one made.
#ifndef KOV_TESTS_CORE_ENGINE_LIBRARY_MODEL_H
#define KOV_TESTS_CORE_ENGINE_LIBRARY_MODEL_H

#include <db/lib.h>

// Author and Shelf are declared ahead because Item's association members are typed on them before
// their classes appear.
class Author;
class Shelf;

// Library::defineModel marks Item abstract and makes Book and Magazine its subclasses. Both
// subclasses call Item::handle first, so they inherit Title, Year and both association ends.
class Item : public Instance
{
private:
  String myTitle;
  int myYear;
  AssociatedList<Author> myAuthors;
  // The one end of Placement. Item::handle declares it cascading, and Shelf::myItems is its many
  // end.
  OneAssociated<Shelf> myShelf;
public:
  Item(Class* aClass) : Instance(aClass) {;}

  // The factory passed to addClass in Library::defineModel. Each class of the model has one, which
  // makes a new object of its own type bound to aClass.
  static Instance* getInstance(Class* aClass) {
    return NEW1(Item,aClass);
  }

  // Each setter calls change() only when the value differs, so assigning the current value makes
  // no change() call. The call comes before the assignment.
  void setTitle(const String& aVal) {
    if (myTitle != aVal) {
      change();
      myTitle = aVal;
    }
  }

  const String& getTitle() const {
    return myTitle;
  }

  void setYear(const int& aVal) {
    if (myYear != aVal) {
      change();
      myYear = aVal;
    }
  }

  const int& getYear() const {
    return myYear;
  }

  // Goes through Instance::add rather than editing myAuthors directly. The other side of the same
  // Authorship association is Author::myItems.
  void addAuthors(Author* i) {
    add(myAuthors,(Instance*)i);
  }

  void removeAuthors(Author* i) {
    remove(myAuthors,(Instance*)i);
  }

  // get() runs on the member before it is returned, so an end read from a store is filled before
  // the caller sees it. That is why this getter is not const.
  const AssociatedList<Author>& getAuthors() {
    get(myAuthors);
    return myAuthors;
  }

  void setShelf(Shelf* i) {
    set(myShelf,(Instance*)i);
  }

  Shelf* getShelf() {
    get(myShelf);
    return myShelf;
  }

  // Describes the persistent members to the handler, base class first. Each member is named as it
  // is kept, and 40 is the length passed for Title. The two association calls pair this object's
  // ends with Author's and Shelf's through the shared association names and the role names.
  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Title",myTitle,40);
    h->handleInt("Year",myYear);
    h->handleManyAssociated("Authorship","Authors",&myAuthors);
    h->handleOneAssociated("Placement","Shelf",&myShelf,Association::Cascading);
  }
};

class Book : public Item
{
private:
  unsigned long myPages;
public:
  Book(Class* aClass) : Item(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Book,aClass);
  }

  void setPages(const unsigned long& aVal) {
    if (myPages != aVal) {
      change();
      myPages = aVal;
    }
  }

  const unsigned long& getPages() const {
    return myPages;
  }

  // Calls Item::handle first, so Title, Year and both association ends come before Pages.
  void handle(Handler* h) {
    Item::handle(h);
    h->handleULong("Pages",myPages);
  }
};

class Magazine : public Item
{
private:
  int myIssue;
  bool myGlossy;
public:
  Magazine(Class* aClass) : Item(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Magazine,aClass);
  }

  void setIssue(const int& aVal) {
    if (myIssue != aVal) {
      change();
      myIssue = aVal;
    }
  }

  const int& getIssue() const {
    return myIssue;
  }

  void setGlossy(const bool& aVal) {
    if (myGlossy != aVal) {
      change();
      myGlossy = aVal;
    }
  }

  const bool& getGlossy() const {
    return myGlossy;
  }

  void handle(Handler* h) {
    Item::handle(h);
    h->handleInt("Issue",myIssue);
    h->handleBool("Glossy",myGlossy);
  }
};

class Author : public Instance
{
private:
  String myName;
  // Author's end of Authorship is a vector, while Item's end is a list; both are declared through
  // handleManyAssociated.
  AssociatedVector<Item> myItems;
public:
  Author(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Author,aClass);
  }

  void setName(const String& aVal) {
    if (myName != aVal) {
      change();
      myName = aVal;
    }
  }

  const String& getName() const {
    return myName;
  }

  void addItems(Item* i) {
    add(myItems,(Instance*)i);
  }

  void removeItems(Item* i) {
    remove(myItems,(Instance*)i);
  }

  const AssociatedVector<Item>& getItems() {
    get(myItems);
    return myItems;
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Name",myName,30);
    h->handleManyAssociated("Authorship","Items",&myItems);
  }
};

class Shelf : public Instance
{
private:
  String myLabel;
  AssociatedList<Item> myItems;
public:
  Shelf(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Shelf,aClass);
  }

  void setLabel(const String& aVal) {
    if (myLabel != aVal) {
      change();
      myLabel = aVal;
    }
  }

  const String& getLabel() const {
    return myLabel;
  }

  void addItems(Item* i) {
    add(myItems,(Instance*)i);
  }

  void removeItems(Item* i) {
    remove(myItems,(Instance*)i);
  }

  const AssociatedList<Item>& getItems() {
    get(myItems);
    return myItems;
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Label",myLabel,20);
    // The many end of Placement. Only Item's end passes Association::Cascading.
    h->handleManyAssociated("Placement","Items",&myItems);
  }
};

// The model class, as generated, but with its versions as arguments.
struct LibraryVersions {
  // Every version defaults to 1, so a Library built with no argument and one given
  // LibraryVersions() declare the same model.
  int model = 1;
  int item = 1;
  int book = 1;
  int magazine = 1;
  int author = 1;
  int shelf = 1;
};

class Library : public Model
{
private:
  // Copied at construction and read only in defineModel, so other versions need a new Library.
  LibraryVersions myVersions;
  // Set by defineModel from what addClass returns; the getters above answer these pointers.
  Class* myItemClass;
  Class* myBookClass;
  Class* myMagazineClass;
  Class* myAuthorClass;
  Class* myShelfClass;
public:
  // Counts defineModel calls, so a test can check how often the model was defined.
  int defineCalls = 0;

  Class* getItemClass() const {
    return myItemClass;
  }

  Class* getBookClass() const {
    return myBookClass;
  }

  Class* getMagazineClass() const {
    return myMagazineClass;
  }

  Class* getAuthorClass() const {
    return myAuthorClass;
  }

  Class* getShelfClass() const {
    return myShelfClass;
  }

  explicit Library(const LibraryVersions& aVersions = LibraryVersions())
      : Model("Library"), myVersions(aVersions) {;}

  // addClass registers each class with its version and factory. Item is made abstract right after
  // it is added. subclassOf runs only after Item, Book and Magazine exist, because it takes the
  // Class pointers addClass returned.
  void defineModel() {
    ++defineCalls;
    setVersion(myVersions.model);
    myItemClass = addClass("Item",myVersions.item,Item::getInstance);
    myItemClass->setAbstract();
    myBookClass = addClass("Book",myVersions.book,Book::getInstance);
    myMagazineClass = addClass("Magazine",myVersions.magazine,Magazine::getInstance);
    myAuthorClass = addClass("Author",myVersions.author,Author::getInstance);
    myShelfClass = addClass("Shelf",myVersions.shelf,Shelf::getInstance);
    myBookClass->subclassOf(myItemClass);
    myMagazineClass->subclassOf(myItemClass);
  }
};

#endif

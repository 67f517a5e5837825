// LibraryModel.h: the test model of the flat-file driver's tests, written
// as the model design tool generates headers (one model class, one class
// per persistent class; here in one file, classes in dependency order).
//
//   Item (abstract)   Title String(40), Code unsigned long
//     Book            Pages int, Copies unsigned int, Serial long,
//                     Price double, Weight float, Available bool,
//                     Published Timestamp, Notes String, Cover Blob
//       RareBook      Estimate double
//   Member            Name String(30)
//   Author            Name String(30)
//   Shelf             Label String(10)
//   Tag               Name String(30), Active bool
//
//   "Loans"     Item.borrower (one, Restricted)  --  Member.loans (many)
//   "Holds"     Item.shelf (one, Cascading)      --  Shelf.items (many)
//   "Writes"    Item.authors (many)              --  Author.works (many)
//   "Mentoring" Member.mentor (one, Restricted)  --  Member.mentees (many)
#ifndef KOV_TESTS_DRIVERS_FILES_LIBRARY_MODEL_H
#define KOV_TESTS_DRIVERS_FILES_LIBRARY_MODEL_H

#include <db/lib.h>

// These forward declarations let Item name Member, Shelf and Author in its association fields
// before those classes are defined.
class Member;
class Author;
class Shelf;

// Item is the root of Book and RareBook, and defineModel marks it abstract. It holds Item's ends
// of Loans, Holds and Writes; the partner ends live in Member, Shelf and Author.
class Item : public Instance
{
private:
  String myTitle;
  unsigned long myCode;
  OneAssociated<Member> myborrower;
  OneAssociated<Shelf> myshelf;
  AssociatedList<Author> myauthors;
public:
  Item(Class* aClass) : Instance(aClass) {;}

  // Each class's getInstance is the factory that defineModel passes to addClass together with that
  // class.
  static Instance* getInstance(Class* aClass) {
    return NEW1(Item,aClass);
  }

  // Every setter calls change() before it assigns, and only when the new value differs from the
  // old one. Setting the current title again, for example, neither calls change() nor writes the
  // field.
  void setTitle(const String& aVal) {
    if (myTitle != aVal) {
      change();
      myTitle = aVal;
    }
  }

  const String& getTitle() const {
    return myTitle;
  }

  void setCode(const unsigned long& aVal) {
    if (myCode != aVal) {
      change();
      myCode = aVal;
    }
  }

  const unsigned long& getCode() const {
    return myCode;
  }

  // A one-end is set through Instance::set, not by assignment. The partner is passed as Instance*,
  // the type the base helpers take.
  void setborrower(Member* i) {
    set(myborrower,(Instance*)i);
  }

  // get() runs on the field before it is returned; the OneAssociated<Member> then converts to the
  // Member* this method returns.
  Member* getborrower() {
    get(myborrower);
    return myborrower;
  }

  void setshelf(Shelf* i) {
    set(myshelf,(Instance*)i);
  }

  Shelf* getshelf() {
    get(myshelf);
    return myshelf;
  }

  // Many-ends change only through Instance's add and remove helpers, never by editing the list
  // directly.
  void addauthors(Author* i) {
    add(myauthors,(Instance*)i);
  }

  void removeauthors(Author* i) {
    remove(myauthors,(Instance*)i);
  }

  // Returns a const reference to the list after get(). Callers such as idsOf read it through
  // size() and at().
  const AssociatedList<Author>& getauthors() {
    get(myauthors);
    return myauthors;
  }

  // Each stored field is passed to the Handler by name after Instance::handle. Strings carry their
  // maximum length, 40 for Title. Each end names its association and role, and the one-ends add a
  // rule: Restricted for borrower, Cascading for shelf. The association names must match the
  // partner classes' handle calls, e.g. "Loans" here and in Member.
  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Title",myTitle,40);
    h->handleULong("Code",myCode);
    h->handleOneAssociated("Loans","borrower",&myborrower,Association::Restricted);
    h->handleOneAssociated("Holds","shelf",&myshelf,Association::Cascading);
    h->handleManyAssociated("Writes","authors",&myauthors);
  }
};

// Book is a concrete subclass of Item (see subclassOf in defineModel). It holds one field of each
// scalar kind, plus a Timestamp, a String with no length given and a Blob.
class Book : public Item
{
private:
  int myPages;
  unsigned int myCopies;
  long mySerial;
  double myPrice;
  float myWeight;
  bool myAvailable;
  Timestamp myPublished;
  String myNotes;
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

  void setCopies(const unsigned int& aVal) {
    if (myCopies != aVal) {
      change();
      myCopies = aVal;
    }
  }

  const unsigned int& getCopies() const {
    return myCopies;
  }

  void setSerial(const long& aVal) {
    if (mySerial != aVal) {
      change();
      mySerial = aVal;
    }
  }

  const long& getSerial() const {
    return mySerial;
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

  void setWeight(const float& aVal) {
    if (myWeight != aVal) {
      change();
      myWeight = aVal;
    }
  }

  const float& getWeight() const {
    return myWeight;
  }

  void setAvailable(const bool& aVal) {
    if (myAvailable != aVal) {
      change();
      myAvailable = aVal;
    }
  }

  const bool& getAvailable() const {
    return myAvailable;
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

  void setNotes(const String& aVal) {
    if (myNotes != aVal) {
      change();
      myNotes = aVal;
    }
  }

  const String& getNotes() const {
    return myNotes;
  }

  void setCover(const Blob& aVal) {
    if (myCover != aVal) {
      change();
      myCover = aVal;
    }
  }

  const Blob& getCover() const {
    return myCover;
  }

  // Item::handle runs first, so the inherited fields and ends are handled before Book's own. Notes
  // passes 0 where Title passes 40, matching the header's table, which gives Notes no length.
  void handle(Handler* h) {
    Item::handle(h);
    h->handleInt("Pages",myPages);
    h->handleUInt("Copies",myCopies);
    h->handleLong("Serial",mySerial);
    h->handleDouble("Price",myPrice);
    h->handleFloat("Weight",myWeight);
    h->handleBool("Available",myAvailable);
    h->handleTimestamp("Published",myPublished);
    h->handleString("Notes",myNotes,0);
    h->handleBlob("Cover",myCover);
  }
};

// RareBook adds only Estimate; its handle chains through Book::handle and so through Item::handle.
class RareBook : public Book
{
private:
  double myEstimate;
public:
  RareBook(Class* aClass) : Book(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(RareBook,aClass);
  }

  void setEstimate(const double& aVal) {
    if (myEstimate != aVal) {
      change();
      myEstimate = aVal;
    }
  }

  const double& getEstimate() const {
    return myEstimate;
  }

  void handle(Handler* h) {
    Book::handle(h);
    h->handleDouble("Estimate",myEstimate);
  }
};

// Both ends of Mentoring sit on Member: mentor is the one-end (Restricted) and mentees the
// many-end, so members link to other members of the same class.
class Member : public Instance
{
private:
  String myName;
  // Member's end of Loans, whose partner end is Item.borrower. Because it is typed Item, a Book or
  // a RareBook can be a loan.
  AssociatedList<Item> myloans;
  OneAssociated<Member> mymentor;
  AssociatedList<Member> mymentees;
public:
  Member(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Member,aClass);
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

  void addloans(Item* i) {
    add(myloans,(Instance*)i);
  }

  void removeloans(Item* i) {
    remove(myloans,(Instance*)i);
  }

  const AssociatedList<Item>& getloans() {
    get(myloans);
    return myloans;
  }

  void setmentor(Member* i) {
    set(mymentor,(Instance*)i);
  }

  Member* getmentor() {
    get(mymentor);
    return mymentor;
  }

  void addmentees(Member* i) {
    add(mymentees,(Instance*)i);
  }

  void removementees(Member* i) {
    remove(mymentees,(Instance*)i);
  }

  const AssociatedList<Member>& getmentees() {
    get(mymentees);
    return mymentees;
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Name",myName,30);
    h->handleManyAssociated("Loans","loans",&myloans);
    h->handleOneAssociated("Mentoring","mentor",&mymentor,Association::Restricted);
    h->handleManyAssociated("Mentoring","mentees",&mymentees);
  }
};

class Author : public Instance
{
private:
  String myName;
  // The works end is an AssociatedVector, while the other many-ends are AssociatedLists. idsOf
  // reads both kinds through size() and at().
  AssociatedVector<Item> myworks;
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

  void addworks(Item* i) {
    add(myworks,(Instance*)i);
  }

  void removeworks(Item* i) {
    remove(myworks,(Instance*)i);
  }

  const AssociatedVector<Item>& getworks() {
    get(myworks);
    return myworks;
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Name",myName,30);
    h->handleManyAssociated("Writes","works",&myworks);
  }
};

// Shelf holds the many-end of Holds. Its partner, Item.shelf, is the one-end declared Cascading.
class Shelf : public Instance
{
private:
  String myLabel;
  AssociatedList<Item> myitems;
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

  void additems(Item* i) {
    add(myitems,(Instance*)i);
  }

  void removeitems(Item* i) {
    remove(myitems,(Instance*)i);
  }

  const AssociatedList<Item>& getitems() {
    get(myitems);
    return myitems;
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Label",myLabel,10);
    h->handleManyAssociated("Holds","items",&myitems);
  }
};

// Tag takes part in no association and holds only scalar fields.
class Tag : public Instance
{
private:
  String myName;
  bool myActive;
public:
  Tag(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Tag,aClass);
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

  void setActive(const bool& aVal) {
    if (myActive != aVal) {
      change();
      myActive = aVal;
    }
  }

  const bool& getActive() const {
    return myActive;
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Name",myName,30);
    h->handleBool("Active",myActive);
  }
};

// The class getters return what defineModel stored, and defineModel is the only code that assigns
// these fields.
class Library : public Model
{
private:
  Class* myItemClass;
  Class* myBookClass;
  Class* myRareBookClass;
  Class* myMemberClass;
  Class* myAuthorClass;
  Class* myShelfClass;
  Class* myTagClass;
public:
  Class* getItemClass() const {
    return myItemClass;
  }

  Class* getBookClass() const {
    return myBookClass;
  }

  Class* getRareBookClass() const {
    return myRareBookClass;
  }

  Class* getMemberClass() const {
    return myMemberClass;
  }

  Class* getAuthorClass() const {
    return myAuthorClass;
  }

  Class* getShelfClass() const {
    return myShelfClass;
  }

  Class* getTagClass() const {
    return myTagClass;
  }

  // Tests that make the cache collect pass a small cache size.
  explicit Library(int aCacheSize = 10000) : Model("Library",aCacheSize) {;}

  // Sets model version 1 and registers each class with its name, class version 1 and factory. It
  // marks Item abstract, and only after all the addClass calls does it make Book a subclass of
  // Item and RareBook a subclass of Book.
  void defineModel() {
    setVersion(1);
    myItemClass = addClass("Item",1,Item::getInstance);
    myItemClass->setAbstract();
    myBookClass = addClass("Book",1,Book::getInstance);
    myRareBookClass = addClass("RareBook",1,RareBook::getInstance);
    myMemberClass = addClass("Member",1,Member::getInstance);
    myAuthorClass = addClass("Author",1,Author::getInstance);
    myShelfClass = addClass("Shelf",1,Shelf::getInstance);
    myTagClass = addClass("Tag",1,Tag::getInstance);
    myBookClass->subclassOf(myItemClass);
    myRareBookClass->subclassOf(myBookClass);
  }
};

#endif

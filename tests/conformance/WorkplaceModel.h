// WorkplaceModel.h: the model on which several programs share one store in
// the two-program tests and the links fuzzer, written as the model design
// tool generates headers (classes in dependency order).  Every class has
// the same two attributes, so that a value change can be made on any
// object alike.
//
//   Person   Note String(40), Score long
//   Desk     Note String(40), Score long
//   Shelf    Note String(40), Score long
//   Book     Note String(40), Score long
//   Tag      Note String(40), Score long
//
//   "Seating"  Person.desk (one, Restricted)  --  Desk.occupant (one, Restricted)
//   "Holding"  Book.shelf (one, Cascading)    --  Shelf.books (many)
//   "Lending"  Book.reader (one, Restricted)  --  Person.loans (many)
//   "Tagging"  Book.tags (many)               --  Tag.books (many)
//
// So there is a one-to-one link, a one-to-many link whose removal cascades
// (a removed shelf takes its books along), one whose removal is restricted
// (a person with loans is not removed), and a many-to-many link.
//
// The classes live in the namespace workplace, so that their names stay
// clear of the other test models of the suites that include this one; the
// names the store knows are those given to addClass.
#ifndef KOV_TESTS_CONFORMANCE_WORKPLACE_MODEL_H
#define KOV_TESTS_CONFORMANCE_WORKPLACE_MODEL_H

#include <db/lib.h>

namespace workplace {

class Person;
class Desk;
class Shelf;
class Book;
class Tag;

class Person : public Instance
{
private:
  String myNote;
  long myScore;
  OneAssociated<Desk> mydesk;
  AssociatedVector<Book> myloans;
public:
  Person(Class* aClass) : Instance(aClass), myScore(0) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Person,aClass);
  }

  void setNote(const String& aVal) {
    if (myNote != aVal) {
      change();
      myNote = aVal;
    }
  }

  const String& getNote() const {
    return myNote;
  }

  void setScore(const long& aVal) {
    if (myScore != aVal) {
      change();
      myScore = aVal;
    }
  }

  const long& getScore() const {
    return myScore;
  }

  void setdesk(Desk* i) {
    set(mydesk,(Instance*)i);
  }

  Desk* getdesk() {
    get(mydesk);
    return mydesk;
  }

  void addloans(Book* i) {
    add(myloans,(Instance*)i);
  }

  void removeloans(Book* i) {
    remove(myloans,(Instance*)i);
  }

  const AssociatedVector<Book>& getloans() {
    get(myloans);
    return myloans;
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Note",myNote,40);
    h->handleLong("Score",myScore);
    h->handleOneAssociated("Seating","desk",&mydesk,Association::Restricted);
    h->handleManyAssociated("Lending","loans",&myloans);
  }
};

class Desk : public Instance
{
private:
  String myNote;
  long myScore;
  OneAssociated<Person> myoccupant;
public:
  Desk(Class* aClass) : Instance(aClass), myScore(0) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Desk,aClass);
  }

  void setNote(const String& aVal) {
    if (myNote != aVal) {
      change();
      myNote = aVal;
    }
  }

  const String& getNote() const {
    return myNote;
  }

  void setScore(const long& aVal) {
    if (myScore != aVal) {
      change();
      myScore = aVal;
    }
  }

  const long& getScore() const {
    return myScore;
  }

  void setoccupant(Person* i) {
    set(myoccupant,(Instance*)i);
  }

  Person* getoccupant() {
    get(myoccupant);
    return myoccupant;
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Note",myNote,40);
    h->handleLong("Score",myScore);
    h->handleOneAssociated("Seating","occupant",&myoccupant,Association::Restricted);
  }
};

class Shelf : public Instance
{
private:
  String myNote;
  long myScore;
  AssociatedList<Book> mybooks;
public:
  Shelf(Class* aClass) : Instance(aClass), myScore(0) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Shelf,aClass);
  }

  void setNote(const String& aVal) {
    if (myNote != aVal) {
      change();
      myNote = aVal;
    }
  }

  const String& getNote() const {
    return myNote;
  }

  void setScore(const long& aVal) {
    if (myScore != aVal) {
      change();
      myScore = aVal;
    }
  }

  const long& getScore() const {
    return myScore;
  }

  void addbooks(Book* i) {
    add(mybooks,(Instance*)i);
  }

  void removebooks(Book* i) {
    remove(mybooks,(Instance*)i);
  }

  const AssociatedList<Book>& getbooks() {
    get(mybooks);
    return mybooks;
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Note",myNote,40);
    h->handleLong("Score",myScore);
    h->handleManyAssociated("Holding","books",&mybooks);
  }
};

class Book : public Instance
{
private:
  String myNote;
  long myScore;
  OneAssociated<Shelf> myshelf;
  OneAssociated<Person> myreader;
  AssociatedList<Tag> mytags;
public:
  Book(Class* aClass) : Instance(aClass), myScore(0) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Book,aClass);
  }

  void setNote(const String& aVal) {
    if (myNote != aVal) {
      change();
      myNote = aVal;
    }
  }

  const String& getNote() const {
    return myNote;
  }

  void setScore(const long& aVal) {
    if (myScore != aVal) {
      change();
      myScore = aVal;
    }
  }

  const long& getScore() const {
    return myScore;
  }

  void setshelf(Shelf* i) {
    set(myshelf,(Instance*)i);
  }

  Shelf* getshelf() {
    get(myshelf);
    return myshelf;
  }

  void setreader(Person* i) {
    set(myreader,(Instance*)i);
  }

  Person* getreader() {
    get(myreader);
    return myreader;
  }

  void addtags(Tag* i) {
    add(mytags,(Instance*)i);
  }

  void removetags(Tag* i) {
    remove(mytags,(Instance*)i);
  }

  const AssociatedList<Tag>& gettags() {
    get(mytags);
    return mytags;
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Note",myNote,40);
    h->handleLong("Score",myScore);
    h->handleOneAssociated("Holding","shelf",&myshelf,Association::Cascading);
    h->handleOneAssociated("Lending","reader",&myreader,Association::Restricted);
    h->handleManyAssociated("Tagging","tags",&mytags);
  }
};

class Tag : public Instance
{
private:
  String myNote;
  long myScore;
  AssociatedVector<Book> mybooks;
public:
  Tag(Class* aClass) : Instance(aClass), myScore(0) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Tag,aClass);
  }

  void setNote(const String& aVal) {
    if (myNote != aVal) {
      change();
      myNote = aVal;
    }
  }

  const String& getNote() const {
    return myNote;
  }

  void setScore(const long& aVal) {
    if (myScore != aVal) {
      change();
      myScore = aVal;
    }
  }

  const long& getScore() const {
    return myScore;
  }

  void addbooks(Book* i) {
    add(mybooks,(Instance*)i);
  }

  void removebooks(Book* i) {
    remove(mybooks,(Instance*)i);
  }

  const AssociatedVector<Book>& getbooks() {
    get(mybooks);
    return mybooks;
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Note",myNote,40);
    h->handleLong("Score",myScore);
    h->handleManyAssociated("Tagging","books",&mybooks);
  }
};

class Workplace : public Model
{
private:
  Class* myPersonClass;
  Class* myDeskClass;
  Class* myShelfClass;
  Class* myBookClass;
  Class* myTagClass;
public:
  Class* getPersonClass() const {
    return myPersonClass;
  }

  Class* getDeskClass() const {
    return myDeskClass;
  }

  Class* getShelfClass() const {
    return myShelfClass;
  }

  Class* getBookClass() const {
    return myBookClass;
  }

  Class* getTagClass() const {
    return myTagClass;
  }

  Workplace() : Model("Workplace") {;}

  void defineModel() {
    setVersion(1);
    myPersonClass = addClass("Person",1,Person::getInstance);
    myDeskClass = addClass("Desk",1,Desk::getInstance);
    myShelfClass = addClass("Shelf",1,Shelf::getInstance);
    myBookClass = addClass("Book",1,Book::getInstance);
    myTagClass = addClass("Tag",1,Tag::getInstance);
  }
};

}  // namespace workplace

#endif

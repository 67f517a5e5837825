// Folder.h: the parent end of the benchmark's association, holding its
// documents in a list, in the form the header generator writes.
#ifndef _FOLDER_H_
#define _FOLDER_H_

#include <db/lib.h>

class Document;

class Folder : public Instance
{
private:
  String myTitle;
  AssociatedList<Document> myDocuments;
public:
  Folder(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Folder,aClass);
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

  void addDocuments(Document* i) {
    add(myDocuments,(Instance*)i);
  }

  void removeDocuments(Document* i) {
    remove(myDocuments,(Instance*)i);
  }

  const AssociatedList<Document>& getDocuments() {
    get(myDocuments);
    return myDocuments;
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Title",myTitle,40);
    h->handleManyAssociated("Filing","Documents",&myDocuments);
  }
};

#endif

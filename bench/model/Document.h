// Document.h: the child end of the benchmark's association, in the form the
// header generator writes.
#ifndef _DOCUMENT_H_
#define _DOCUMENT_H_

#include <db/lib.h>

class Folder;

class Document : public Instance
{
private:
  String myTitle;
  int myPage;
  OneAssociated<Folder> myFolder;
public:
  Document(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Document,aClass);
  }

  void setTitle(const String& aVal) {
    // change() runs only when the value differs, and before the assignment, so the model is handed
    // the object while it still holds the old value.
    if (myTitle != aVal) {
      change();
      myTitle = aVal;
    }
  }

  const String& getTitle() const {
    return myTitle;
  }

  void setPage(const int& aVal) {
    // myPage has no initialiser. This comparison relies on Class::newInstance's EmptyValuesHandler
    // having zeroed it, or on the store having set it.
    if (myPage != aVal) {
      change();
      myPage = aVal;
    }
  }

  const int& getPage() const {
    return myPage;
  }

  void setFolder(Folder* i) {
    set(myFolder,(Instance*)i);
  }

  Folder* getFolder() {
    get(myFolder);
    return myFolder;
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Title",myTitle,40);
    h->handleInt("Page",myPage);
    // The association name "Filing" matches Folder's many end "Documents", so the two ends pair up
    // as one association.
    h->handleOneAssociated("Filing","Folder",&myFolder,Association::Restricted);
  }
};

#endif

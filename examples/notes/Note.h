/*
 * A note with a title, text, pinned flag and the time it was written. It belongs to one notebook
 * through the Keeping association, which handle() passes with Association::Cascading. Setters call
 * change() only when the value differs.
 */
#ifndef _NOTE_H_
#define _NOTE_H_

#include <db/lib.h>

class Notebook;

class Note : public Instance
{
private:
  String myTitle;
  String myText;
  bool myPinned;
  Timestamp myWritten;
  OneAssociated<Notebook> mynotebook;
public:
  Note(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Note,aClass);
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

  void setText(const String& aVal) {
    if (myText != aVal) {
      change();
      myText = aVal;
    }
  }

  const String& getText() const {
    return myText;
  }

  void setPinned(const bool& aVal) {
    if (myPinned != aVal) {
      change();
      myPinned = aVal;
    }
  }

  const bool& getPinned() const {
    return myPinned;
  }

  void setWritten(const Timestamp& aVal) {
    if (myWritten != aVal) {
      change();
      myWritten = aVal;
    }
  }

  const Timestamp& getWritten() const {
    return myWritten;
  }

  void setnotebook(Notebook* i) {
    set(mynotebook,(Instance*)i);
  }

  /* Runs get() on the member first, so the notebook is loaded before its pointer is returned. */
  Notebook* getnotebook() {
    get(mynotebook);
    return mynotebook;
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Title",myTitle,60);
    h->handleString("Text",myText,0);
    h->handleBool("Pinned",myPinned);
    h->handleTimestamp("Written",myWritten);
    /* The member's role is named notebook in lower case, and that name is what handlers receive as
       the role. */
    h->handleOneAssociated("Keeping","notebook",&mynotebook,Association::Cascading);
  }
};

#endif

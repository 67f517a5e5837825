// ListIcons.h: the icons of the main frame's lists.
//
// Start-up makes them (make); the main frame shows them in its three lists
// and, when it goes, gives them back (release).  One set for the program,
// owned here, so that the application object that makes them and the frame
// that uses them need not know each other.
//
// Thread-safety: GUI thread only.
#ifndef ZELKOR_GUI_LIST_ICONS_H
#define ZELKOR_GUI_LIST_ICONS_H

#include <wx/imaglist.h>

#include <memory>

class ListIcons {
public:
  // The icon numbers in the image lists.
  enum Icon { ClassIcon = 0, AbstractClassIcon = 1, AttributeIcon = 2, OneEndIcon = 3,
              ManyEndIcon = 4 };

  // The program's set.
  static ListIcons& shared();

  // Makes the 16x16 and 32x32 image lists anew.
  void make();
  // Deletes them.
  void release();

  // The lists; null before make and after release.
  wxImageList* small() const { return mySmall.get(); }
  wxImageList* large() const { return myLarge.get(); }

private:
  std::unique_ptr<wxImageList> mySmall;
  std::unique_ptr<wxImageList> myLarge;
};

#endif

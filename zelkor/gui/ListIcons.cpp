// ListIcons.cpp: the image lists of the main frame's lists.
#include <zelkor/gui/ListIcons.h>

#include <zelkor/gui/Artwork.h>

namespace {

// In the order of ListIcons::Icon.
const char* const kIconNames[] = {"idclass", "idabstcls", "idattr", "idassoc", "idassocn"};

std::unique_ptr<wxImageList> makeImageList(int aSize) {
  auto images = std::make_unique<wxImageList>(aSize, aSize, true, 1);
  for (const char* name : kIconNames) images->Add(zelkor::iconBitmap(name, aSize));
  return images;
}

}  // namespace

// Never destroyed: image lists must go while wxWidgets still runs, which
// the application's exit (and the frame) see to, not the end of the process.
ListIcons& ListIcons::shared() {
  static ListIcons* const icons = new ListIcons;
  return *icons;
}

void ListIcons::make() {
  release();
  mySmall = makeImageList(16);
  myLarge = makeImageList(32);
}

void ListIcons::release() {
  mySmall.reset();
  myLarge.reset();
}

// SortedList.h: list controls that keep their items in ascending order of
// their labels, as the tool's lists show them.
//
// The toolkit's generic list control ignores its sorting style, so the
// tool places each item itself: new items go where their label belongs,
// and a relabelled item moves to its new place, keeping its state (a
// selected item stays selected, and the list reports no change of
// selection).  Labels compare without regard to case
// first, then exactly.
//
// Thread-safety: GUI thread only.
#ifndef ZELKOR_GUI_SORTED_LIST_H
#define ZELKOR_GUI_SORTED_LIST_H

#include <wx/listctrl.h>

namespace zelkor {

// Inserts an item with its label, image and data; answers its index.
long insertSorted(wxListCtrl* aList, const wxString& aLabel, int anImage, wxUIntPtr aData);
// Gives an item a new label and image and moves it into order.
void relabel(wxListCtrl* aList, long anItem, const wxString& aLabel, int anImage);
// Gives an item a new label, keeping its image, and moves it into order.
void relabel(wxListCtrl* aList, long anItem, const wxString& aLabel);

}  // namespace zelkor

#endif

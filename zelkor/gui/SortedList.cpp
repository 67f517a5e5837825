// SortedList.cpp: ordered insertion and re-sorting by label.
#include <zelkor/gui/SortedList.h>

#include <wx/event.h>
#include <wx/window.h>

#include <map>
#include <vector>

namespace zelkor {

namespace {

// Case-folded order decides first and exact order only breaks ties, so "ABC" sorts before "abc",
// and both sort before "abd".
int compareLabels(const wxString& a, const wxString& b) {
  int folded = a.CmpNoCase(b);
  return folded != 0 ? folded : a.Cmp(b);
}

using LabelsByData = std::map<wxUIntPtr, wxString>;

// SortItems passes each item's data, not its index, so the labels map that resort builds turns the
// data back into text; at() throws when a data value was never recorded.
int wxCALLBACK compareItems(wxIntPtr aFirst, wxIntPtr aSecond, wxIntPtr aLabels) {
  const LabelsByData& labels = *reinterpret_cast<const LabelsByData*>(aLabels);
  return compareLabels(labels.at(static_cast<wxUIntPtr>(aFirst)),
                       labels.at(static_cast<wxUIntPtr>(aSecond)));
}

// Sorting drops the selection; it is put back, and the list reports none
// of this: the same items stay selected.
void resort(wxListCtrl* aList) {
  // Blocks the list's events while items move and their selection is put back.
  wxEventBlocker quiet(aList);
  LabelsByData labels;
  std::vector<wxUIntPtr> selected;
  for (long item = 0; item < aList->GetItemCount(); ++item) {
    // Keyed by item data, so items must carry distinct data for the map and FindItem to tell them
    // apart.
    labels[aList->GetItemData(item)] = aList->GetItemText(item);
    if (aList->GetItemState(item, wxLIST_STATE_SELECTED) != 0) {
      selected.push_back(aList->GetItemData(item));
    }
  }
  aList->SortItems(compareItems, reinterpret_cast<wxIntPtr>(&labels));
  for (wxUIntPtr data : selected) {
    // Searching from -1 starts at the first item.
    long item = aList->FindItem(-1, data);
    if (item != -1) aList->SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  }
}

}  // namespace

long insertSorted(wxListCtrl* aList, const wxString& aLabel, int anImage, wxUIntPtr aData) {
  // A linear scan that passes every label comparing less or equal, so a new label goes after its
  // equals: inserting "b" into a, b, c lands at index 2.
  long at = 0;
  while (at < aList->GetItemCount() && compareLabels(aList->GetItemText(at), aLabel) <= 0) ++at;
  long item = aList->InsertItem(at, aLabel, anImage);
  aList->SetItemPtrData(item, aData);
  return item;
}

void relabel(wxListCtrl* aList, long anItem, const wxString& aLabel, int anImage) {
  aList->SetItem(anItem, 0, aLabel, anImage);
  resort(aList);
}

void relabel(wxListCtrl* aList, long anItem, const wxString& aLabel) {
  aList->SetItemText(anItem, aLabel);
  resort(aList);
}

}  // namespace zelkor

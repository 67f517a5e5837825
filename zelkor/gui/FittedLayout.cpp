// FittedLayout.cpp: the edge mapping on each axis, and the dialog grown to
// hold its controls.
#include <zelkor/gui/FittedLayout.h>

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <map>

namespace zelkor {

namespace {

// One control on one axis: its designed span and the length it needs.
struct Span {
  int from, to, need;
};

// Where each designed edge goes: edges keep their order and the gaps
// between them, and a span's far edge lies at least its need beyond its
// near edge.  One pass in edge order settles it, since every span's near
// edge comes before its far one.
std::map<int, int> placeEdges(const std::vector<Span>& aSpans) {
  std::map<int, int> placed;
  for (const Span& span : aSpans) {
    placed[span.from] = 0;
    placed[span.to] = 0;
  }
  auto previous = placed.end();
  for (auto edge = placed.begin(); edge != placed.end(); previous = edge++) {
    edge->second = previous == placed.end()
                       ? edge->first
                       : previous->second + (edge->first - previous->first);
    for (const Span& span : aSpans) {
      if (span.to == edge->first) {
        edge->second = std::max(edge->second, placed.at(span.from) + span.need);
      }
    }
  }
  return placed;
}

// Cuts apart boxes that overlap: of two, the one that starts first on the
// axis where they overlap less ends where the other starts.  Mapped edges
// keep their order, so boxes apart in the design stay apart.
void separate(std::vector<wxRect>& aBoxes) {
  for (size_t i = 0; i < aBoxes.size(); ++i) {
    for (size_t j = i + 1; j < aBoxes.size(); ++j) {
      wxRect& a = aBoxes[i];
      wxRect& b = aBoxes[j];
      if (!a.Intersects(b)) continue;
      wxRect common = wxRect(a).Intersect(b);  // Intersect changes its object
      bool across = common.width <= common.height ? a.x != b.x : a.y == b.y;
      if (across) {
        wxRect& first = a.x < b.x ? a : b;
        first.width = (a.x < b.x ? b : a).x - first.x;
      } else {
        wxRect& first = a.y < b.y ? a : b;
        first.height = (a.y < b.y ? b : a).y - first.y;
      }
    }
  }
}

bool isLabel(const wxWindow* aWindow) {
  return dynamic_cast<const wxStaticText*>(aWindow) != nullptr;
}

// A label beside controls that are taller in the toolkit than in the
// design would sit high beside them: it takes the height of its row (the
// other controls its box overlaps in height) where nothing else stands
// there, and is centred in it (the toolkit draws a label's text at its
// top).
void spanRows(const std::vector<wxWindow*>& aControls, std::vector<wxRect>& aBoxes) {
  for (size_t i = 0; i < aBoxes.size(); ++i) {
    if (!isLabel(aControls[i])) continue;
    const wxRect label = aBoxes[i];
    int top = label.y, bottom = label.GetBottom();
    for (size_t j = 0; j < aBoxes.size(); ++j) {
      const wxRect& mate = aBoxes[j];
      if (isLabel(aControls[j]) || mate.y > label.GetBottom() || mate.GetBottom() < label.y) {
        continue;
      }
      top = std::min(top, mate.y);
      bottom = std::max(bottom, mate.GetBottom());
    }
    const wxRect row(label.x, top, label.width, bottom - top + 1);
    bool free = true;
    for (size_t j = 0; j < aBoxes.size() && free; ++j) {
      free = j == i || !row.Intersects(aBoxes[j]);
    }
    if (free) aBoxes[i] = row;
  }
}

bool isTextField(const wxWindow* aWindow) {
  return dynamic_cast<const wxTextCtrl*>(aWindow) != nullptr;
}

// The length a control needs on each axis: its designed box, or its best
// size where that is more; a label's text also wants a little room before
// what stands beside it, having no frame of its own to keep it apart.
//
// A text field needs a line of its font and its frame around it.  Its best
// height is no measure of that: until a field is first shown the toolkit
// measures it in a font it has not set up yet, and answers less for larger
// fonts (23 pixels for a 24-pixel line at 144 dpi), so that the frame and
// the focus ring drawn inside it cut the line's accents and descenders.
// The frame, the ring and a pixel of air take five pixels above and below
// the line: the toolkit's own 27 pixels for a 17-pixel line at 96 dpi.
wxSize neededSize(const wxWindow* aControl, const wxRect& aBox) {
  const int labelRoom = 4;
  const int textFieldFrame = 2 * 5;
  wxSize best = aControl->GetBestSize();
  if (isLabel(aControl)) best.x += labelRoom;
  if (isTextField(aControl)) {
    best.y = std::max(best.y, aControl->GetCharHeight() + textFieldFrame);
  }
  return wxSize(std::max(aBox.width, best.x), std::max(aBox.height, best.y));
}

// Where each of aBoxes goes when it needs aNeeds.
std::vector<wxRect> placeBoxes(const std::vector<wxRect>& aBoxes,
                               const std::vector<wxSize>& aNeeds) {
  std::vector<Span> across, down;
  for (size_t i = 0; i < aBoxes.size(); ++i) {
    const wxRect& box = aBoxes[i];
    across.push_back({box.x, box.x + box.width, aNeeds[i].x});
    down.push_back({box.y, box.y + box.height, aNeeds[i].y});
  }
  std::map<int, int> x = placeEdges(across);
  std::map<int, int> y = placeEdges(down);
  std::vector<wxRect> placed;
  for (const wxRect& box : aBoxes) {
    placed.emplace_back(wxPoint(x.at(box.x), y.at(box.y)),
                        wxPoint(x.at(box.x + box.width) - 1, y.at(box.y + box.height) - 1));
  }
  return placed;
}

bool isButton(const wxWindow* aWindow) {
  return dynamic_cast<const wxButton*>(aWindow) != nullptr;
}

// Buttons that the design makes alike (one designed size, as OK beside
// Cancel) stay alike where the toolkit's needs would set them apart: each
// needs what the largest of them needs.
void matchAlikeButtons(const std::vector<wxWindow*>& aControls,
                       const std::vector<wxRect>& aDesigned, std::vector<wxSize>& aNeeds) {
  std::vector<wxSize> needs = aNeeds;
  for (size_t i = 0; i < aControls.size(); ++i) {
    for (size_t j = 0; j < aControls.size(); ++j) {
      if (isButton(aControls[i]) && isButton(aControls[j]) &&
          aDesigned[i].GetSize() == aDesigned[j].GetSize()) {
        aNeeds[i].IncTo(needs[j]);
      }
    }
  }
}

}  // namespace

void FittedLayout::adopt(wxWindow* aWindow) {
  myWindow = aWindow;
  myControls.clear();
  wxRect extent;
  for (wxWindow* child : aWindow->GetChildren()) {
    if (child->IsTopLevel()) continue;
    myControls.push_back({child, child->GetRect()});
    extent = extent.IsEmpty() ? child->GetRect() : extent.Union(child->GetRect());
    // A size given at creation stands as the control's least size, which
    // would hide what the toolkit needs; the design is kept here instead.
    child->SetMinSize(wxDefaultSize);
  }
  myDesignedClient = aWindow->GetClientSize();
  // At least the margin at the left and the top, and what the design
  // leaves beyond its controls where that is more.
  myMargin = wxSize(std::max(extent.x, myDesignedClient.x - extent.GetRight() - 1),
                    std::max(extent.y, myDesignedClient.y - extent.GetBottom() - 1));
  fit();
  aWindow->Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& anEvent) {
    fit();
    anEvent.Skip();
  });
}

void FittedLayout::fit() {
  std::vector<wxWindow*> controls;
  std::vector<wxRect> designed;
  for (const Control& control : myControls) {
    controls.push_back(control.window);
    designed.push_back(control.designed);
  }
  std::vector<wxRect> boxes = designed;
  separate(boxes);
  spanRows(controls, boxes);
  std::vector<wxSize> needs;
  for (size_t i = 0; i < boxes.size(); ++i) needs.push_back(neededSize(controls[i], boxes[i]));
  matchAlikeButtons(controls, designed, needs);
  std::vector<wxRect> placed = placeBoxes(boxes, needs);
  wxSize client = myDesignedClient;
  for (size_t i = 0; i < controls.size(); ++i) {
    wxRect& box = placed[i];
    if (isLabel(controls[i])) {
      int height = std::min(box.height, controls[i]->GetBestSize().y);
      box.y += (box.height - height) / 2;
      box.height = height;
    }
    // A button reaching over columns that grew would stretch with them,
    // and away from its like: it keeps its need, centred in its room.
    if (isButton(controls[i])) {
      int width = std::min(box.width, needs[i].x);
      box.x += (box.width - width) / 2;
      box.width = width;
    }
    controls[i]->SetSize(box);
    client.IncTo(wxSize(box.GetRight() + 1 + myMargin.x, box.GetBottom() + 1 + myMargin.y));
  }
  if (client != myWindow->GetClientSize()) {
    myWindow->SetClientSize(client);
    if (auto* window = dynamic_cast<wxTopLevelWindow*>(myWindow)) window->Centre(wxBOTH);
  }
}

}  // namespace zelkor

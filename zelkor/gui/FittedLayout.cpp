// FittedLayout.cpp: the edge mapping on each axis, and the dialog grown to
// hold its controls.
#include <zelkor/gui/FittedLayout.h>

#include <wx/stattext.h>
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

// The length a control needs on each axis: its designed box, or its best
// size where that is more; a label's text also wants a little room before
// what stands beside it, having no frame of its own to keep it apart.
wxSize neededSize(const wxWindow* aControl, const wxRect& aBox) {
  const int labelRoom = 4;
  wxSize best = aControl->GetBestSize();
  if (isLabel(aControl)) best.x += labelRoom;
  return wxSize(std::max(aBox.width, best.x), std::max(aBox.height, best.y));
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
  std::vector<wxRect> boxes;
  for (const Control& control : myControls) {
    controls.push_back(control.window);
    boxes.push_back(control.designed);
  }
  separate(boxes);
  spanRows(controls, boxes);
  std::vector<Span> across, down;
  for (size_t i = 0; i < boxes.size(); ++i) {
    const wxRect& box = boxes[i];
    wxSize length = neededSize(controls[i], box);
    across.push_back({box.x, box.x + box.width, length.x});
    down.push_back({box.y, box.y + box.height, length.y});
  }
  std::map<int, int> x = placeEdges(across);
  std::map<int, int> y = placeEdges(down);
  wxSize client = myDesignedClient;
  for (size_t i = 0; i < myControls.size(); ++i) {
    const wxRect& box = boxes[i];
    wxRect placed(wxPoint(x.at(box.x), y.at(box.y)),
                  wxPoint(x.at(box.x + box.width) - 1, y.at(box.y + box.height) - 1));
    if (isLabel(controls[i])) {
      int height = std::min(placed.height, controls[i]->GetBestSize().y);
      placed.y += (placed.height - height) / 2;
      placed.height = height;
    }
    controls[i]->SetSize(placed);
    client.IncTo(
        wxSize(placed.GetRight() + 1 + myMargin.x, placed.GetBottom() + 1 + myMargin.y));
  }
  if (client != myWindow->GetClientSize()) {
    myWindow->SetClientSize(client);
    if (auto* window = dynamic_cast<wxTopLevelWindow*>(myWindow)) window->Centre(wxBOTH);
  }
}

}  // namespace zelkor

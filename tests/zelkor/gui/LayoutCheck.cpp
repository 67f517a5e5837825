// LayoutCheck.cpp: sizes, overlaps and borders of shown controls.
#include "LayoutCheck.h"

#include "GuiSupport.h"
#include "ScreenCapture.h"

#include <wx/dcmemory.h>
#include <wx/display.h>

#include <algorithm>
#include <sstream>

namespace kovtest {

namespace {

// The rows of aPicture, between the columns aLeft and aRight, that hold
// ink: a pixel much darker than the light background of a field or a
// list (text is drawn near black; frames, focus rings and selections are
// lighter or coloured).
struct InkRows {
  int top = -1, bottom = -1;
  int height() const { return top < 0 ? 0 : bottom - top + 1; }
};

InkRows inkRows(const wxImage& aPicture, int aLeft, int aRight) {
  InkRows rows;
  for (int y = 0; y < aPicture.GetHeight(); ++y) {
    for (int x = std::max(aLeft, 0); x < std::min(aRight, aPicture.GetWidth()); ++x) {
      if (aPicture.GetRed(x, y) < 110 && aPicture.GetGreen(x, y) < 110 &&
          aPicture.GetBlue(x, y) < 110) {
        if (rows.top < 0) rows.top = y;
        rows.bottom = y;
        break;
      }
    }
  }
  return rows;
}

// The ink aText has in aFont, drawn whole in black on white.
InkRows inkOf(const wxString& aText, const wxFont& aFont) {
  wxBitmap canvas(400, 200);
  {
    wxMemoryDC dc(canvas);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(aFont);
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(aText, 10, 10);
  }
  wxImage picture = canvas.ConvertToImage();
  return inkRows(picture, 0, picture.GetWidth());
}

// The screen's picture of aWindow, once it is painted as it stands.
wxImage pictureOf(wxWindow* aWindow) {
  waitUntilPainted(wxGetTopLevelParent(aWindow));
  return captureScreen(aWindow->GetScreenRect());
}

// Adds a fault named aWhat when aShown, the ink the display shows of aText
// in an area aHeight rows high, is not all of the text's ink, or comes
// nearer than aRoom rows to the area's top or bottom.
void checkInk(const std::string& aWhat, const wxString& aText, const wxFont& aFont,
              const InkRows& aShown, int aHeight, int aRoom,
              std::vector<std::string>& aFaults) {
  InkRows whole = inkOf(aText, aFont);
  std::ostringstream text;
  // A pixel of hinting either way.
  if (aShown.height() + 1 < whole.height()) {
    text << aWhat << " shows " << aShown.height() << " of the " << whole.height()
         << " rows of its text";
  } else if (aShown.top < aRoom || aShown.bottom > aHeight - 1 - aRoom) {
    text << aWhat << " draws its text in rows " << aShown.top << " to " << aShown.bottom
         << " of " << aHeight << ", on its frame";
  }
  if (!text.str().empty()) aFaults.push_back(text.str());
}

}  // namespace

std::string describe(const wxWindow* aControl) {
  std::ostringstream text;
  text << str(aControl->GetClassInfo()->GetClassName());
  wxString label = aControl->GetLabel();
  if (!label.empty()) text << " \"" << str(label) << "\"";
  wxRect rect = aControl->GetRect();
  text << " at " << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
  return text.str();
}

// A top-level window's rectangle is its frame's, decorations included,
// once the window manager has told them.
std::vector<std::string> screenFaults(const wxWindow* aWindow) {
  wxRect screen = wxDisplay(aWindow).GetGeometry();
  if (screen.Contains(aWindow->GetRect())) return {};
  std::ostringstream text;
  text << describe(aWindow) << " reaches off the screen " << screen.width << "x"
       << screen.height;
  return {text.str()};
}

std::vector<std::string> textFaults(wxTextCtrl* aField) {
  // An accent above a capital, descenders, an underscore.
  const wxString sample = wxString::FromUTF8("\xc3\x89g_y");
  aField->ChangeValue(sample);
  aField->SetInsertionPoint(0);
  wxImage picture = pictureOf(aField);
  if (!picture.IsOk()) return {describe(aField) + " could not be read from the display"};
  // The frame's rounded corners and its sides stay out of the count.
  const int frame = 3;
  std::vector<std::string> faults;
  // The frame and the focus ring inside it take two pixels a side.
  checkInk(describe(aField), sample, aField->GetFont(),
           inkRows(picture, frame, picture.GetWidth() - frame), picture.GetHeight(), 2, faults);
  return faults;
}

std::vector<std::string> itemFaults(wxListCtrl* aList) {
  std::vector<std::string> faults;
  wxImage picture = pictureOf(aList);
  if (!picture.IsOk()) return {describe(aList) + " could not be read from the display"};
  // The toolkit answers the screen position of a bordered window's inside,
  // so that the picture starts where the items' rectangles do.
  for (long item = 0; item < aList->GetItemCount(); ++item) {
    wxRect box;
    if (!aList->GetItemRect(item, box, wxLIST_RECT_LABEL)) continue;
    box.Intersect(wxRect(wxPoint(0, 0), picture.GetSize()));
    if (box.IsEmpty()) continue;
    wxImage label = picture.GetSubImage(box);
    checkInk("the item \"" + str(aList->GetItemText(item)) + "\" of " + describe(aList),
             aList->GetItemText(item), aList->GetFont(), inkRows(label, 0, label.GetWidth()),
             label.GetHeight(), 0, faults);
  }
  return faults;
}

std::vector<std::string> layoutFaults(const wxWindow* aParent) {
  std::vector<const wxWindow*> shown;
  for (const wxWindow* child : aParent->GetChildren()) {
    if (child->IsShown() && !child->IsTopLevel()) shown.push_back(child);
  }
  std::vector<std::string> faults;
  wxRect client(wxPoint(0, 0), aParent->GetClientSize());
  for (size_t i = 0; i < shown.size(); ++i) {
    wxSize size = shown[i]->GetSize();
    wxSize best = shown[i]->GetBestSize();
    // A list scrolls: its best size is all of its items, once it has them.
    bool scrolls = dynamic_cast<const wxListCtrl*>(shown[i]) != nullptr;
    if (!scrolls && (size.x < best.x || size.y < best.y)) {
      std::ostringstream text;
      text << describe(shown[i]) << " is smaller than its best size " << best.x << "x" << best.y;
      faults.push_back(text.str());
    }
    if (!client.Contains(shown[i]->GetRect())) {
      std::ostringstream text;
      text << describe(shown[i]) << " reaches outside the client area " << client.width << "x"
           << client.height;
      faults.push_back(text.str());
    }
    for (size_t j = i + 1; j < shown.size(); ++j) {
      if (shown[i]->GetRect().Intersects(shown[j]->GetRect())) {
        faults.push_back(describe(shown[i]) + " overlaps " + describe(shown[j]));
      }
    }
  }
  return faults;
}

::testing::AssertionResult atLeast(const wxWindow* aWindow, const wxSize& aSize) {
  wxSize size = aWindow->GetSize();
  if (size.x >= aSize.x && size.y >= aSize.y) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the window is " << size.x << "x" << size.y
                                       << ", less than " << aSize.x << "x" << aSize.y;
}

bool drawsBorder(const wxWindow* aWindow, const wxImage& aPicture) {
  wxColour background = aWindow->GetBackgroundColour();
  int width = aPicture.GetWidth(), height = aPicture.GetHeight();
  if (width < 3 || height < 3) return false;
  const wxPoint edges[] = {{0, height / 2}, {width - 1, height / 2}, {width / 2, 0},
                           {width / 2, height - 1}};
  for (const wxPoint& at : edges) {
    if (wxColour(aPicture.GetRed(at.x, at.y), aPicture.GetGreen(at.x, at.y),
                 aPicture.GetBlue(at.x, at.y)) == background) {
      return false;
    }
  }
  return true;
}

}  // namespace kovtest

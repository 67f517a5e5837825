// LayoutCheck.cpp: sizes, overlaps and borders of shown controls.
#include "LayoutCheck.h"

#include "GuiSupport.h"

#include <sstream>

namespace kovtest {

namespace {

std::string describe(const wxWindow* aControl) {
  std::ostringstream text;
  text << str(aControl->GetClassInfo()->GetClassName());
  wxString label = aControl->GetLabel();
  if (!label.empty()) text << " \"" << str(label) << "\"";
  wxRect rect = aControl->GetRect();
  text << " at " << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
  return text.str();
}

}  // namespace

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
    if (size.x < best.x || size.y < best.y) {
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

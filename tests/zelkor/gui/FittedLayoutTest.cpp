// The fitted layout on a small design of its own: what grows, what moves
// along, what stays aligned, and the window grown around it.
#include "GuiSupport.h"
#include "LayoutCheck.h"

#include <zelkor/gui/FittedLayout.h>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>
#include <vector>

namespace {

using namespace kovtest;

// Two rows of a label and a field, the first label too narrow for its
// text and reaching under its field as designed; a button below the
// fields; a field further right on the first row.
//
//   [A label that needs more room:][field        ][far]
//   [Name:]                        [field        ]
//                                  [    OK    ]
class FittedLayoutTest : public ::testing::Test {
protected:
  void SetUp() override {
    dialog = std::make_unique<wxDialog>(nullptr, wxID_ANY, "Fitted", wxDefaultPosition,
                                        wxSize(300, 120));
    longLabel = new wxStaticText(dialog.get(), wxID_ANY, "A label that needs more room:",
                                 wxPoint(7, 7), wxSize(60, 24));
    firstField = new wxTextCtrl(dialog.get(), wxID_ANY, "", wxPoint(61, 7), wxSize(137, 24));
    farField = new wxTextCtrl(dialog.get(), wxID_ANY, "", wxPoint(202, 7), wxSize(80, 24));
    shortLabel = new wxStaticText(dialog.get(), wxID_ANY, "Name:", wxPoint(7, 35), wxSize(50, 24));
    secondField = new wxTextCtrl(dialog.get(), wxID_ANY, "", wxPoint(61, 35), wxSize(137, 24));
    button = new wxButton(dialog.get(), wxID_ANY, "OK", wxPoint(61, 63), wxSize(86, 20));
    designedClient = dialog->GetClientSize();
    for (wxWindow* control : controls()) designed.push_back(control->GetRect());
  }

  std::vector<wxWindow*> controls() const {
    return {longLabel, firstField, farField, shortLabel, secondField, button};
  }

  static int middle(const wxRect& aRect) { return aRect.y + aRect.height / 2; }

  std::unique_ptr<wxDialog> dialog;
  wxStaticText* longLabel = nullptr;
  wxTextCtrl* firstField = nullptr;
  wxTextCtrl* farField = nullptr;
  wxStaticText* shortLabel = nullptr;
  wxTextCtrl* secondField = nullptr;
  wxButton* button = nullptr;
  wxSize designedClient;
  std::vector<wxRect> designed;
};

TEST_F(FittedLayoutTest, GrowsWhatNeedsRoomAndKeepsTheArrangement) {
  zelkor::FittedLayout layout;
  layout.adopt(dialog.get());

  for (const std::string& fault : layoutFaults(dialog.get())) ADD_FAILURE() << fault;
  std::vector<wxWindow*> all = controls();
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_GE(all[i]->GetPosition().x, designed[i].x) << i << " moved left";
    EXPECT_GE(all[i]->GetPosition().y, designed[i].y) << i << " moved up";
  }
  EXPECT_EQ(longLabel->GetPosition().x, 7);
  EXPECT_EQ(shortLabel->GetPosition().x, 7);
  EXPECT_GT(firstField->GetPosition().x, 61) << "the long label pushes its field right";
  EXPECT_EQ(secondField->GetPosition().x, firstField->GetPosition().x) << "the fields stay aligned";
  EXPECT_EQ(button->GetPosition().x, firstField->GetPosition().x);
  EXPECT_GE(farField->GetPosition().x, firstField->GetRect().GetRight() + 1 + 4)
      << "the gap before the far field is kept";
  EXPECT_GE(secondField->GetPosition().y, firstField->GetRect().GetBottom() + 1 + 4)
      << "the gap between the rows is kept";
  EXPECT_EQ(middle(longLabel->GetRect()), middle(firstField->GetRect()))
      << "a label is centred on its row";
  EXPECT_EQ(middle(shortLabel->GetRect()), middle(secondField->GetRect()));
  wxSize client = dialog->GetClientSize();
  EXPECT_GT(client.x, designedClient.x) << "the dialog grows to hold its controls";
  EXPECT_GE(client.x, farField->GetRect().GetRight() + 1 + 7) << "with the margin at the left";

  // A second fit places nothing anew; one after a text grew makes room.
  std::vector<wxRect> fitted;
  for (wxWindow* control : all) fitted.push_back(control->GetRect());
  layout.fit();
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i]->GetRect(), fitted[i]) << i;
  shortLabel->SetLabel("A name label that is longer still than the first one:");
  layout.fit();
  for (const std::string& fault : layoutFaults(dialog.get())) ADD_FAILURE() << fault;
  EXPECT_GT(secondField->GetPosition().x, fitted[4].x);
  EXPECT_EQ(secondField->GetPosition().x, firstField->GetPosition().x);
}

// A design that the toolkit's controls fit as they are stays as it is.
TEST_F(FittedLayoutTest, LeavesARoomyDesignAlone) {
  wxDialog roomy(nullptr, wxID_ANY, "Roomy", wxDefaultPosition, wxSize(400, 200));
  wxButton* wide = new wxButton(&roomy, wxID_ANY, "OK", wxPoint(10, 10), wxSize(150, 60));
  wxStaticText* label =
      new wxStaticText(&roomy, wxID_ANY, "Text", wxPoint(10, 100), wxSize(200, 40));
  wxSize client = roomy.GetClientSize();
  zelkor::FittedLayout layout;
  layout.adopt(&roomy);
  EXPECT_EQ(wide->GetRect(), wxRect(10, 10, 150, 60));
  EXPECT_EQ(label->GetPosition().x, 10);
  EXPECT_EQ(label->GetSize().x, 200);
  EXPECT_NEAR(middle(label->GetRect()), 120, 1) << "centred in its designed box";
  EXPECT_EQ(roomy.GetClientSize(), client);
}

// Buttons designed alike stay alike whatever their labels need, also
// where the columns above them grow apart; a button designed on a field's
// row keeps the field's height.
TEST_F(FittedLayoutTest, KeepsAlikeWhatTheDesignMadeAlike) {
  wxDialog alike(nullptr, wxID_ANY, "Alike", wxDefaultPosition, wxSize(320, 120));
  new wxStaticText(&alike, wxID_ANY, "A label that needs more room:", wxPoint(7, 7),
                   wxSize(50, 24));
  wxTextCtrl* field = new wxTextCtrl(&alike, wxID_ANY, "", wxPoint(61, 7), wxSize(200, 24));
  wxButton* browse = new wxButton(&alike, wxID_ANY, "...", wxPoint(262, 7), wxSize(20, 24),
                                  wxBU_EXACTFIT);
  // The second button reaches over the edge of the label column.
  wxButton* ok = new wxButton(&alike, wxID_ANY, "OK", wxPoint(7, 40), wxSize(40, 20));
  wxButton* other = new wxButton(&alike, wxID_ANY, "A longer label", wxPoint(51, 40),
                                 wxSize(40, 20));
  zelkor::FittedLayout layout;
  layout.adopt(&alike);

  for (const std::string& fault : layoutFaults(&alike)) ADD_FAILURE() << fault;
  EXPECT_EQ(ok->GetSize().x, other->GetSize().x);
  EXPECT_EQ(ok->GetSize().y, other->GetSize().y);
  EXPECT_EQ(browse->GetPosition().y, field->GetPosition().y);
  EXPECT_EQ(browse->GetSize().y, field->GetSize().y);
  EXPECT_GT(field->GetSize().y, 24) << "the toolkit's field is taller than the design's";
}

// A text field shows a line of its font whole, also in a font larger than
// the toolkit measures it in before it is first shown.
TEST_F(FittedLayoutTest, ATextFieldHoldsALineOfItsFont) {
  wxFont large = firstField->GetFont();
  large.SetPointSize(large.GetPointSize() * 2);
  firstField->SetFont(large);
  zelkor::FittedLayout layout;
  layout.adopt(dialog.get());
  dialog->Show();
  dialog->Raise();
  for (const std::string& fault : textFaults(firstField)) ADD_FAILURE() << fault;
  dialog->Hide();
}

}  // namespace

// Every window of the tool laid out whole on this toolkit: on the screen,
// each control at least its best size, none over another, all inside the
// window, every text field and list item showing its whole text on the
// display; and the main window's lists drawn with a border, so that an
// empty one shows.  The tests run at the usual resolution and at a larger
// one, with a larger font, bare and under a window manager
// (tests/zelkor/gui/CMakeLists.txt), and leave a screenshot of each window
// as they checked it.
#include "DesignFixture.h"
#include "LayoutCheck.h"
#include "ScreenCapture.h"

#include <zelkor/editing/DesignRules.h>
#include <zelkor/gui/AssociationDialog.h>
#include <zelkor/gui/AttributeDialog.h>
#include <zelkor/gui/ClassDialog.h>
#include <zelkor/gui/ConnectDialog.h>
#include <zelkor/gui/ModelDialog.h>
#include <zelkor/gui/ModelListCtrl.h>

#include <cstdio>
#include <functional>

namespace {

using namespace kovtest;
using namespace zelkor;

class LayoutTest : public DesignTest {
protected:
  // aParent's controls whole, its text fields' and lists' texts too; then
  // a screenshot named aShot.
  void expectWhole(wxWindow* aParent, const std::string& aShot) {
    // As the display shows it: a window manager places and sizes a new
    // window in steps, which the toolkit reports as they come.
    waitUntilPainted(wxGetTopLevelParent(aParent));
    for (const std::string& fault : screenFaults(wxGetTopLevelParent(aParent))) {
      ADD_FAILURE() << fault;
    }
    for (const std::string& fault : layoutFaults(aParent)) ADD_FAILURE() << fault;
    for (wxWindow* child : aParent->GetChildren()) {
      if (!child->IsShown() || !child->IsEnabled()) continue;
      if (auto* field = dynamic_cast<wxTextCtrl*>(child);
          field != nullptr && !field->HasFlag(wxTE_PASSWORD)) {
        for (const std::string& fault : textFaults(field)) ADD_FAILURE() << fault;
      }
      if (auto* list = dynamic_cast<wxListCtrl*>(child)) {
        for (const std::string& fault : itemFaults(list)) ADD_FAILURE() << fault;
      }
    }
    std::string path = screenshot(wxGetTopLevelParent(aParent), "layout-" + aShot + ".png");
    std::printf("screenshot: %s\n", path.c_str());
  }

  // Opens a T with aCommand; once it runs, aSetUp (if any) acts on it, its
  // layout is checked, and it is cancelled.  The focus goes to Cancel, so
  // that no field draws its caret.
  template <class T>
  void checkDialog(int aCommand, const std::string& aShot,
                   std::function<void(T*)> aSetUp = nullptr) {
    script->act<T>([=, this](T* aDialog) {
      if (aSetUp) aSetUp(aDialog);
      EXPECT_EQ(sizeText(aDialog->myOkButton), sizeText(aDialog->myCancelButton))
          << "OK and Cancel alike";
      aDialog->myCancelButton->SetFocus();
      expectWhole(aDialog, aShot);
      click(aDialog->myCancelButton);
    });
    sendCommand(frame, aCommand);
  }

  static std::string sizeText(const wxWindow* aWindow) {
    wxSize size = aWindow->GetSize();
    return std::to_string(size.x) + "x" + std::to_string(size.y);
  }

  // The model dialog, opened from the model list's New (or Edit on aModel).
  void checkModelDialog(const std::string& aModel, const std::string& aShot) {
    script->act<ModelListDialog>([aModel](ModelListDialog* aList) {
      if (aModel.empty()) {
        click(aList->myNewButton);
      } else {
        selectItem(aList->myList, aModel);
        click(aList->myEditButton);
      }
      click(aList->myCancelButton);
    });
    script->act<ModelDialog>([=, this](ModelDialog* aDialog) {
      aDialog->myCancelButton->SetFocus();
      expectWhole(aDialog, aShot);
      click(aDialog->myCancelButton);
    });
    sendCommand(frame, OpenModelCommand);
  }
};

// Every window in the states that change its texts: the opener's values
// loaded, the association's rule rows, names as long as the tool takes
// ("W", the widest letter; the class's offered in the choices, shown as
// the association's "From:" and "To:" and as a parent, where they are cut
// with the whole name as the tooltip), and names that reach below the line
// in the lists.
TEST_F(LayoutTest, EveryControlHasItsBestSizeAndNoneOverlaps) {
  const std::string longClass(ClassNameLimit, 'W');
  const std::string longAssociation(AssociationNameLimit, 'W');
  const std::string longRole(RoleNameLimit, 'W');
  const std::string longPartnerRole(RoleNameLimit, 'M');
  change([&] {
    DesignBuilder design(*theSchema);
    ZKClass* wide = design.addClass(fleet, longClass.c_str());
    design.addClass(fleet, "Shipping_yard", wide);
    design.associate(fleet, longAssociation.c_str(), owner, {longRole.c_str(), "One", "Cascading"},
                     wide, {longPartnerRole.c_str(), "Many", "List"});
    design.model("Quay_keeping");
    design.model(std::string(ModelNameLimit, 'W').c_str());
  });
  // A cut name shows whole in the tooltip; a whole one has none.
  auto tipped = [](const wxWindow* aControl, const std::string& aTip) {
    EXPECT_EQ(str(aControl->GetToolTipText()), aTip) << describe(aControl);
  };
  struct Case {
    const char* what;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"the main frame", [&] { expectWhole(frame->myPanel, "main-frame"); }},
      {"the connect dialog",
       [&] {
         checkDialog<ConnectDialog>(ConnectCommand, "connect", [](ConnectDialog* d) {
           wxRect field = d->myDatabaseText->GetRect(), browse = d->myBrowseButton->GetRect();
           EXPECT_EQ(browse.y, field.y) << "the browse button on its field's row";
           EXPECT_EQ(browse.height, field.height) << "as tall as its field";
         });
       }},
      {"the model list",
       [&] { checkDialog<ModelListDialog>(OpenModelCommand, "model-list"); }},
      {"a new model", [&] { checkModelDialog("", "new-model"); }},
      {"a generated model", [&] { checkModelDialog("Fleet", "generated-model"); }},
      {"a new class", [&] { checkDialog<ClassDialog>(NewClassCommand, "new-class"); }},
      {"a class with a parent",
       [&] {
         selectItem(frame->myClassList, "Car : Vehicle");
         checkDialog<ClassDialog>(PropertiesCommand, "class-with-parent",
                                  [&](ClassDialog* d) { tipped(d->myParent, ""); });
       }},
      {"a class whose parent has the long name",
       [&] {
         selectItem(frame->myClassList, "Shipping_yard : " + longClass);
         checkDialog<ClassDialog>(PropertiesCommand, "class-long-parent",
                                  [&](ClassDialog* d) { tipped(d->myParent, longClass); });
       }},
      {"a new attribute",
       [&] {
         selectItem(frame->myClassList, "Owner");
         checkDialog<AttributeDialog>(NewAttributeCommand, "new-attribute");
       }},
      {"an int attribute",
       [&] {
         selectItem(frame->myClassList, "Car : Vehicle");
         selectItem(frame->myAttributeList, "Seats : int");
         checkDialog<AttributeDialog>(PropertiesCommand, "int-attribute");
       }},
      {"a new association from the long-named class to itself",
       [&] {
         selectItem(frame->myClassList, longClass);
         checkDialog<AssociationDialog>(NewAssociationCommand, "association-long-name",
                                        [&](AssociationDialog* d) {
                                          choose(d->myPartnerClass, "Owner");
                                          tipped(d->myPartnerClass, "");
                                          choose(d->myPartnerClass, longClass);
                                          tipped(d->myClassLabel, longClass);
                                          tipped(d->myPartnerClass, longClass);
                                        });
       }},
      {"the long-named association to the long-named class",
       [&] {
         selectItem(frame->myClassList, "Owner");
         selectItem(frame->myAssociationList,
                    longAssociation + " " + longPartnerRole + " " + longClass + "(*)");
         checkDialog<AssociationDialog>(PropertiesCommand, "association-long-names",
                                        [&](AssociationDialog* d) {
                                          tipped(d->myClassLabel, "");
                                          tipped(d->myPartnerClass, longClass);
                                        });
       }},
      {"an association with a rule row",
       [&] {
         selectItem(frame->myClassList, "Owner");
         selectItem(frame->myAssociationList, "Ownership Vehicles Vehicle(*)");
         checkDialog<AssociationDialog>(PropertiesCommand, "association-rule-row",
                                        [&](AssociationDialog* d) {
                                          tipped(d->myClassLabel, "");
                                          tipped(d->myPartnerClass, "");
                                        });
       }},
      {"a new association turned to One on the right",
       [&] {
         selectItem(frame->myClassList, "Owner");
         checkDialog<AssociationDialog>(NewAssociationCommand, "association-one-right",
                                        [](AssociationDialog* d) {
                                          choose(d->myPartnerPlurality, "One");
                                        });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.check();
    script->finish();
  }
  EXPECT_TRUE(script->messages.empty());
}

// The three lists on the frame's white: each draws its outline, the empty
// attribute and association lists (no class selected) too.
TEST_F(LayoutTest, TheMainListsShowTheirBorders) {
  ASSERT_EQ(frame->myAttributeList->GetItemCount(), 0);
  waitUntilPainted(frame);
  for (const ModelListCtrl* list :
       {frame->myClassList, frame->myAttributeList, frame->myAssociationList}) {
    SCOPED_TRACE(list->GetId());
    // The whole window, border included: the toolkit answers the screen
    // position of a bordered window's inside.
    wxImage picture = captureScreen(
        wxRect(list->GetParent()->ClientToScreen(list->GetPosition()), list->GetSize()));
    ASSERT_TRUE(picture.IsOk());
    EXPECT_TRUE(drawsBorder(list, picture));
  }
}

// The model list on the dialog's grey, empty or not.
TEST_F(LayoutTest, TheModelListShowsItsBorder) {
  script->act<ModelListDialog>([](ModelListDialog* aDialog) {
    waitUntilPainted(aDialog);
    wxListCtrl* list = aDialog->myList;
    wxImage picture = captureScreen(
        wxRect(list->GetParent()->ClientToScreen(list->GetPosition()), list->GetSize()));
    EXPECT_TRUE(picture.IsOk() && drawsBorder(list, picture));
    click(aDialog->myCancelButton);
  });
  sendCommand(frame, OpenModelCommand);
}

}  // namespace

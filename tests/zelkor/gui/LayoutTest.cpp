// Every window of the tool laid out whole on this toolkit: each control at
// least its best size, none over another, all inside the window; and the
// main window's lists drawn with a border, so that an empty one shows.
#include "DesignFixture.h"
#include "LayoutCheck.h"
#include "ScreenCapture.h"

#include <zelkor/gui/AssociationDialog.h>
#include <zelkor/gui/AttributeDialog.h>
#include <zelkor/gui/ClassDialog.h>
#include <zelkor/gui/ConnectDialog.h>
#include <zelkor/gui/ModelDialog.h>
#include <zelkor/gui/ModelListCtrl.h>

#include <functional>

namespace {

using namespace kovtest;
using namespace zelkor;

class LayoutTest : public DesignTest {
protected:
  void expectWhole(const wxWindow* aParent) {
    for (const std::string& fault : layoutFaults(aParent)) ADD_FAILURE() << fault;
  }

  // Opens a T with aCommand; once it runs, aSetUp (if any) acts on it, its
  // layout is checked, and it is cancelled.
  template <class T>
  void checkDialog(int aCommand, std::function<void(T*)> aSetUp = nullptr) {
    script->act<T>([=, this](T* aDialog) {
      if (aSetUp) aSetUp(aDialog);
      expectWhole(aDialog);
      click(aDialog->myCancelButton);
    });
    sendCommand(frame, aCommand);
  }

  // The model dialog, opened from the model list's New (or Edit on aModel).
  void checkModelDialog(const std::string& aModel) {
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
      expectWhole(aDialog);
      click(aDialog->myCancelButton);
    });
    sendCommand(frame, OpenModelCommand);
  }
};

// Every window in the states that change its texts: the opener's values
// loaded, the association's rule rows, a class name as long as the store
// keeps (offered in the choices, shown as the association's "From:").
TEST_F(LayoutTest, EveryControlHasItsBestSizeAndNoneOverlaps) {
  const std::string longName(30, 'W');
  change([&] { DesignBuilder(*theSchema).addClass(fleet, longName.c_str()); });
  struct Case {
    const char* what;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"the main frame", [&] { expectWhole(frame->myPanel); }},
      {"the connect dialog", [&] { checkDialog<ConnectDialog>(ConnectCommand); }},
      {"the model list", [&] { checkDialog<ModelListDialog>(OpenModelCommand); }},
      {"a new model", [&] { checkModelDialog(""); }},
      {"a generated model", [&] { checkModelDialog("Fleet"); }},
      {"a new class", [&] { checkDialog<ClassDialog>(NewClassCommand); }},
      {"a class with a parent",
       [&] {
         selectItem(frame->myClassList, "Car : Vehicle");
         checkDialog<ClassDialog>(PropertiesCommand);
       }},
      {"a new attribute",
       [&] {
         selectItem(frame->myClassList, "Owner");
         checkDialog<AttributeDialog>(NewAttributeCommand);
       }},
      {"an int attribute",
       [&] {
         selectItem(frame->myClassList, "Car : Vehicle");
         selectItem(frame->myAttributeList, "Seats : int");
         checkDialog<AttributeDialog>(PropertiesCommand);
       }},
      {"a new association from the long-named class",
       [&] {
         selectItem(frame->myClassList, longName);
         checkDialog<AssociationDialog>(NewAssociationCommand);
       }},
      {"an association with a rule row",
       [&] {
         selectItem(frame->myClassList, "Owner");
         selectItem(frame->myAssociationList, "Ownership Vehicles Vehicle(*)");
         checkDialog<AssociationDialog>(PropertiesCommand);
       }},
      {"a new association turned to One on the right",
       [&] {
         selectItem(frame->myClassList, "Owner");
         checkDialog<AssociationDialog>(NewAssociationCommand, [](AssociationDialog* d) {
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

}  // namespace

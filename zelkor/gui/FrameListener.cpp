// FrameListener.cpp: committed changes of the stored design to the main
// frame's lists.
#include <zelkor/gui/FrameListener.h>

#include <zelkor/gui/ErrorBoxes.h>
#include <zelkor/gui/MainFrame.h>

#include <memory>

namespace {

enum class Kind { Class, Attribute, Role, Model, Other };

Kind kindOf(Instance* anInstance) {
  const String& name = anInstance->getClass()->getName();
  if (name == "ZKClass") return Kind::Class;
  if (name == "ZKAttribute") return Kind::Attribute;
  if (name == "ZKRole") return Kind::Role;
  if (name == "ZKModel") return Kind::Model;
  return Kind::Other;
}

}  // namespace

// The library is inside a commit: a failure is caught here and shown once
// the event loop gets back to the frame.
template <class Work>
void FrameListener::safely(Work&& aWork) {
  // Runs the work and catches anything it throws, because the library must be allowed to finish
  // its commit.
  try {
    aWork();
  } catch (...) {
    // The failure is kept as an exception_ptr so it outlives the catch block. The lambda copies
    // the frame pointer rather than capturing the listener. CallAfter defers the error box until
    // the event loop returns to the frame, after the commit.
    auto failure = std::current_exception();
    MainFrame* frame = myFrame;
    frame->CallAfter([frame, failure] {
      // showingErrors gets a callable that only rethrows, so the stored failure is shown the same
      // way as one thrown by a command.
      zelkor::showingErrors(frame, "Error:", [&] { std::rethrow_exception(failure); });
    });
  }
}

void FrameListener::instanceAdded(const InstanceEvent& anEvent) {
  safely([&] {
    Instance* instance = anEvent.getInstance();
    // Each static_cast below relies on kindOf having matched the instance's class name to that
    // type. Kinds without a case are ignored.
    switch (kindOf(instance)) {
      case Kind::Class: myFrame->addClassItem(static_cast<ZKClass*>(instance)); break;
      case Kind::Attribute: myFrame->addAttributeItem(static_cast<ZKAttribute*>(instance)); break;
      case Kind::Role: myFrame->addAssociationItem(static_cast<ZKRole*>(instance)); break;
      default: break;
    }
  });
}

void FrameListener::instanceChanged(const InstanceEvent& anEvent) {
  safely([&] {
    Instance* instance = anEvent.getInstance();
    switch (kindOf(instance)) {
      case Kind::Class: myFrame->refreshClassItem(static_cast<ZKClass*>(instance), true); break;
      case Kind::Attribute:
        myFrame->refreshAttributeItem(static_cast<ZKAttribute*>(instance));
        break;
      case Kind::Role: myFrame->refreshAssociationItem(static_cast<ZKRole*>(instance)); break;
      case Kind::Model: myFrame->refreshModel(static_cast<ZKModel*>(instance)); break;
      default: break;
    }
  });
}

void FrameListener::instanceRemoved(const InstanceEvent& anEvent) {
  safely([&] {
    Instance* instance = anEvent.getInstance();
    switch (kindOf(instance)) {
      // Removal hands over the plain Instance, with no cast, because the frame only needs it to
      // find the item.
      case Kind::Class: myFrame->removeClassItem(instance); break;
      case Kind::Attribute: myFrame->removeAttributeItem(instance); break;
      case Kind::Role: myFrame->removeAssociationItem(instance); break;
      // When the shown model is removed, the frame shows no model at all.
      case Kind::Model: myFrame->showModel(nullptr); break;
      default: break;
    }
  });
}

void FrameListener::associationAdded(const AssociationEvent& anEvent) {
  safely([&] {
    // Visits both ends of the link; either end may be null.
    for (Instance* end : {anEvent.getOneInstance(), anEvent.getOtherInstance()}) {
      // A class going away is taken out of the list by its own event.
      if (end != nullptr && !end->isRemoved() && kindOf(end) == Kind::Class) {
        myFrame->refreshClassItem(static_cast<ZKClass*>(end), true);
      }
    }
  });
}

void FrameListener::associationRemoved(const AssociationEvent& anEvent) {
  // Removing a link touches the same two ends as adding one, so both get the same refresh.
  associationAdded(anEvent);
}

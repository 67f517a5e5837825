// FrameListener.h: how the main frame hears of committed changes to the
// tool's stored design.
//
// Registered on the connection's classes ZKClass, ZKAttribute and ZKRole,
// on its association Inheritance and on the shown model, it hands every
// event to the frame, which updates its lists.  It lets no exception out:
// the library calls it from inside a commit, undo or redo, which must
// finish; a failure is shown once the commit is over.
//
// Thread-safety: GUI thread only, where the library calls it.
#ifndef ZELKOR_GUI_FRAME_LISTENER_H
#define ZELKOR_GUI_FRAME_LISTENER_H

#include <db/lib.h>

class MainFrame;

class FrameListener : public Listener {
public:
  explicit FrameListener(MainFrame* aFrame) : myFrame(aFrame) {}
  FrameListener(const FrameListener&) = delete;
  FrameListener& operator=(const FrameListener&) = delete;

  void instanceAdded(const InstanceEvent& anEvent) override;
  void instanceChanged(const InstanceEvent& anEvent) override;
  void instanceRemoved(const InstanceEvent& anEvent) override;
  void associationAdded(const AssociationEvent& anEvent) override;
  void associationRemoved(const AssociationEvent& anEvent) override;

private:
  template <class Work>
  void safely(Work&& aWork);

  MainFrame* myFrame;
};

#endif

// PathPicker.h: where the tool asks the user for a file or a directory.
//
// The tool's commands take paths from the platform's file and directory
// dialogs through this one seam.  The default picker shows the native
// dialogs; tests install their own (setPathPicker) to answer without a
// window, since the native dialogs only know a path once a person has
// confirmed it.
//
// Thread-safety: GUI thread only.
#ifndef ZELKOR_GUI_PATH_PICKER_H
#define ZELKOR_GUI_PATH_PICKER_H

#include <wx/string.h>
#include <wx/window.h>

namespace zelkor {

struct PathRequest {
  enum Kind { OpenFile, SaveFile, Directory };
  Kind kind;
  wxString message;
  wxString defaultName;  // files only
  wxString wildcard;     // files only
};

class PathPicker {
public:
  virtual ~PathPicker() = default;
  // The chosen path, or empty when the user cancelled.  A file to save is
  // confirmed first when it exists.
  virtual wxString pick(wxWindow* aParent, const PathRequest& aRequest);
};

PathPicker& pathPicker();
// Installs aPicker (null: the default one again); the caller keeps it.
void setPathPicker(PathPicker* aPicker);

}  // namespace zelkor

#endif

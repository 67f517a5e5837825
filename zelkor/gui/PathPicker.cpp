// PathPicker.cpp: the native file and directory dialogs.
#include <zelkor/gui/PathPicker.h>

#include <wx/dirdlg.h>
#include <wx/filedlg.h>

namespace zelkor {

namespace {

// The picker installed by setPathPicker, which this file never owns or deletes; while it is null,
// pathPicker answers the built-in native one.
PathPicker* theInstalledPicker = nullptr;

}  // namespace

// For every kind of request, a dialog closed without wxID_OK, as on cancel, gives an empty string.
wxString PathPicker::pick(wxWindow* aParent, const PathRequest& aRequest) {
  if (aRequest.kind == PathRequest::Directory) {
    wxDirDialog dialog(aParent, aRequest.message, "");
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
  }
  // Only SaveFile asks before overwriting an existing file; any other file kind opens.
  long style = aRequest.kind == PathRequest::SaveFile ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT
                                                      : wxFD_OPEN;
  wxFileDialog dialog(aParent, aRequest.message, "", aRequest.defaultName, aRequest.wildcard,
                      style);
  return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

PathPicker& pathPicker() {
  static PathPicker native;
  return theInstalledPicker != nullptr ? *theInstalledPicker : native;
}

void setPathPicker(PathPicker* aPicker) { theInstalledPicker = aPicker; }

}  // namespace zelkor

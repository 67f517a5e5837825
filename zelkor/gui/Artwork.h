// Artwork.h: the tool's icons and tool-bar bitmaps, compiled into the
// program (nothing is read at run time).
//
// Icons, each at 16x16 and 32x32 pixels: "idclass" (a class), "idabstcls"
// (an abstract class), "idattr" (an attribute), "idassoc" (an association
// whose partner end holds one object), "idassocn" (one whose partner end
// holds many), "idmodel" (a model; the main window's icon).  Tool-bar
// bitmaps, 16x15 pixels: "connect", "disconnect", "model", "undo", "redo",
// "newclass", "newattr", "newassoc", "properties", "delete".  Names are
// looked up without regard to case; an unknown name gives an invalid
// bitmap.  Transparent pixels are masked.
//
// Thread-safety: GUI thread only (bitmaps are toolkit objects).
#ifndef ZELKOR_GUI_ARTWORK_H
#define ZELKOR_GUI_ARTWORK_H

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/string.h>

namespace zelkor {

// The icon at aSize (16 or 32) pixels square.
wxBitmap iconBitmap(const wxString& aName, int aSize);
wxIcon icon(const wxString& aName, int aSize);
wxBitmap toolBitmap(const wxString& aName);

}  // namespace zelkor

#endif

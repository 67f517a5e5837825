// Text.h: texts between the library (8-bit Kov::String, UTF-8 in practice)
// and the toolkit (wxString).
//
// Text that is not valid UTF-8 is read as Latin-1, so no stored byte is
// lost on its way to the screen.
//
// Thread-safety: pure functions.
#ifndef ZELKOR_GUI_TEXT_H
#define ZELKOR_GUI_TEXT_H

#include <db/lib.h>

#include <wx/string.h>

namespace zelkor {

wxString toWx(const char* aText);
inline wxString toWx(const String& aText) { return toWx(static_cast<const char*>(aText)); }
String fromWx(const wxString& aText);

}  // namespace zelkor

#endif

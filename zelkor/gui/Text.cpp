// Text.cpp: UTF-8 both ways, Latin-1 as the fallback for stored bytes.
#include <zelkor/gui/Text.h>

#include <cstring>

namespace zelkor {

wxString toWx(const char* aText) {
  if (aText == nullptr || *aText == '\0') return wxString();
  wxString text = wxString::FromUTF8(aText);
  if (text.empty()) text = wxString(aText, wxConvISO8859_1);
  return text;
}

String fromWx(const wxString& aText) {
  wxScopedCharBuffer bytes = aText.ToUTF8();
  return String(bytes.data());
}

}  // namespace zelkor

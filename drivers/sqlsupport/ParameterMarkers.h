// ParameterMarkers.h: finds the parameter markers of an SQL text.
//
// Every "?" outside a quoted literal delimits a marker word: the text is
// cut at each such "?", and the parts with an odd index (1, 3, ...) are the
// marker words, the others SQL text.  A quoted literal runs from a "'" to
// the next "'" that is not doubled; a "?" inside it belongs to the literal,
// so that a user's text in a condition cannot pass for a marker.  Quotes
// inside a marker word have no meaning.  A well-formed text has an odd
// number of parts.
//
// Thread-safety: pure functions.
#ifndef KOV_DRIVERS_SQLSUPPORT_PARAMETER_MARKERS_H
#define KOV_DRIVERS_SQLSUPPORT_PARAMETER_MARKERS_H

#include <db/String.h>

#include <vector>

namespace odbclib {

// The parts between the delimiters, empty parts included (a text ending
// with a delimiter has an empty last part).  A null text has one empty part.
std::vector<Kov::String> splitAtMarkers(const char* aSql);

}  // namespace odbclib

#endif

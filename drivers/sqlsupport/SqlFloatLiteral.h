// SqlFloatLiteral.h: a floating-point value as the text of an SQL literal.
//
// Every database driver writes float and double values into its SQL texts
// (the values of selection conditions) through this one function.  The
// text is the shortest decimal that reads back as exactly the value
// (std::to_chars): 1e-07 stays 1e-07 instead of becoming 0.000000, 1e+300
// is six characters, -0 and whole numbers read back as themselves.  A
// float is written as the value it has as a double (0.1f as
// 0.10000000149011612), so that the literal is right whichever of the two
// types the database compares in: read as a double it is the float's
// exact value, read as a float it is the float itself.
//
// NaN and the infinities have no SQL literal: the text is empty, and the
// caller refuses the value.
//
// Thread-safety: pure functions.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_FLOAT_LITERAL_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_FLOAT_LITERAL_H

#include <db/String.h>

namespace Kov {

// The literal of aValue; empty for NaN and the infinities.
String sqlFloatLiteral(double aValue);
String sqlFloatLiteral(float aValue);

}  // namespace Kov

#endif

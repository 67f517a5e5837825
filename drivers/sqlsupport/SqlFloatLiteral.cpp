// SqlFloatLiteral.cpp: the shortest decimal text of a floating-point value.
#include <drivers/sqlsupport/SqlFloatLiteral.h>

#include <charconv>
#include <cmath>

namespace Kov {

String sqlFloatLiteral(double aValue) {
    if (!std::isfinite(aValue)) return String();
    // The longest shortest form is 24 characters ("-2.2250738585072014e-308").
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, aValue);
    if (error != std::errc()) return String();
    *end = '\0';
    return String(text);
}

String sqlFloatLiteral(float aValue) { return sqlFloatLiteral(static_cast<double>(aValue)); }

}  // namespace Kov

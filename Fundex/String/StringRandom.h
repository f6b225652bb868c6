#pragma once
// Random identifiers and placeholder text. Any thread.

#include <QString>

namespace zentact::strings {

// `length` characters drawn uniformly (no modulo bias) from the 62 ASCII letters and
// digits with the system's cryptographically secure generator; empty below 1.
QString randomString(qsizetype length);
// The first `length` characters of the classic 445-character Lorem ipsum paragraph;
// empty for 0 or less, the whole paragraph for 445 or more.
QString loremIpsum(qsizetype length);

} // namespace zentact::strings

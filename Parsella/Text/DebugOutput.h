#pragma once
// Where the parser's debug lines go: standard output, one line each, whole lines even
// when several threads write. Any thread.

#include <QString>

namespace zentact {

void writeParsellaDebugLine(const QString& line);

} // namespace zentact

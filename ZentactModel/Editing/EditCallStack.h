#pragma once
// The current thread's call stack as one log field: its symbols joined by " | ".

#include <QString>

namespace zentact {

QString editCallStackText();

} // namespace zentact

#pragma once
// The Logwell through which Fundex's free functions log; classes that log keep a settable
// Logwell of their own. It starts as Logwell::printing(); the application replaces it at
// launch with one that forwards into its leveled log.
//
// Threads: any thread may read or replace it; a reader gets a copy and logs without a lock.

#include "Logwell/Logwell.h"

namespace zentact {

Logwell fundexLog();
void setFundexLog(Logwell log);

} // namespace zentact

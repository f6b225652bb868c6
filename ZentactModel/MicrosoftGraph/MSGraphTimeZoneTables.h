#pragma once
// The fixed name tables of time-zone normalisation: Windows time-zone names to IANA
// identifiers, and legacy or alias identifiers to canonical ones.

#include <array>

namespace zentact {

struct TimeZoneNameRow {
  const char* name;
  const char* identifier;
};

const std::array<TimeZoneNameRow, 142>& windowsTimeZoneRows();
const std::array<TimeZoneNameRow, 252>& legacyTimeZoneAliasRows();

} // namespace zentact

#pragma once
// Section headers of a sorted list: the header of an entry is the first UTF-16 unit of
// its trimmed sort key, diacritic-folded (except under Swedish collation, where Å, Ä and
// Ö are letters of their own) and uppercased for the locale, so "ß" gives "SS" and a
// Turkish "i" gives "İ"; "#" for a key that is empty or does not start with a letter.
// The section identifier shared by the list and the index items is "section_" + header.
// Pure functions; any thread.

#include "basis/time/Locale.h"

#include <QString>

#include <optional>

namespace zentact::CQFastScrollSectioning {

QString sectionHeader(const std::optional<QString>& sortKey);
QString sectionHeader(const std::optional<QString>& sortKey,
                      const std::optional<basis::Locale>& locale);
QString sectionIdentifier(const QString& header);

} // namespace zentact::CQFastScrollSectioning

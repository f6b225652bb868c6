#pragma once
// Street matching against an authoritative street (not part of the library's
// interface): shared by the street casing and the normalisation sources.

#include "Parsella/Address/AddressComponents.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zentact::address {

// The street part of a one-line text that ends in the address's city, region and
// postcode, when it matches the authoritative street ignoring case or word by word;
// otherwise the text unchanged.
QString authoritativeStreetPrefix(const QString& text, const AddressComponents& components,
                                  const std::optional<QString>& countryCodeHint,
                                  const std::optional<QString>& authoritativeStreet,
                                  const QStringList& administrativeRegionNames);

// Region-plus-postcode endings of a street line, longest first.
QStringList localityTails(const AddressComponents& components,
                          const QStringList& administrativeRegionNames);
// The postcode as written, without spaces, split at "-" and its first parts.
QStringList postalCodeVariants(const QString& postalCode);
// The text before " " + tail at the very end of the text (trailing punctuation ignored).
std::optional<QString> streetPrefix(const QString& tail, const QString& text);

} // namespace zentact::address

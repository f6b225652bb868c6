// Values a card gives for display.

#include "ContactMO.h"
#include "FieldDataMO.h"

#include "ZentactModel/Preferences/Preferences.h"

#include <QLocale>

namespace zentact {

std::optional<QString> ContactMO::displayCountryCodeMerged(bool merged, bool nilIfMatchesLocale) {
  std::optional<QString> code;
  if (const auto address = preferredFieldOfType(0, merged))
    if (const auto dict = address->fieldDictAsDictionary())
      if (const QString* display = dict->value(QStringLiteral("display")).stringIf())
        code = *display;
  const QString localeCountry = QLocale().name().section(u'_', 1, 1);
  if (!code) code = Preferences::defaultAddressFormat();
  if (!code && !localeCountry.isEmpty()) code = localeCountry;
  if (nilIfMatchesLocale && (!code || *code == localeCountry)) return std::nullopt;
  return code;
}

} // namespace zentact

#include "basis/text/IcuText.h"

#include <unicode/locid.h>

namespace basis::icu_text {

icu::Locale localeFor(QStringView identifier) {
  if (identifier.isEmpty()) return icu::Locale::getRoot();
  // "en-US" (BCP 47) and "en_US" (POSIX style) name the same locale.
  return icu::Locale::createCanonical(
      identifier.toString().replace(u'-', u'_').toUtf8().constData());
}

} // namespace basis::icu_text

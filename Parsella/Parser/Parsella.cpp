#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/DebugOutput.h"

#include <QtGlobal>

namespace zentact {

Parsella::Parsella(NameOrder nameOrder, std::optional<QString> languageHint, bool debugLogging)
    : debugLogging_(debugLogging), nameOrder_(nameOrder), nlLanguage_(languageHint) {
  initializeRegexPatterns(languageHint);
}

void Parsella::writeDebugLine(const QString& line) {
  writeParsellaDebugLine(line);
}

const basis::Bundle& Parsella::resourceBundle() {
  static const basis::Bundle bundle = [] {
    // Any function of this library tells where the library lies.
    auto found =
        basis::Bundle::moduleBundle(QStringLiteral("Parsella_Parsella.bundle"),
                                    reinterpret_cast<const void*>(&Parsella::resourceBundle));
    if (!found) qFatal("unable to find bundle named Parsella_Parsella");
    return *found;
  }();
  return bundle;
}

} // namespace zentact

#include "CorvaneAppKit/FastScroll/CQFastScrollSectioning.h"

#include "basis/text/CaseMapping.h"
#include "basis/text/CharacterSet.h"

namespace zentact::CQFastScrollSectioning {

namespace {

bool sortsAsSwedish(const basis::Locale& locale) {
  return locale.identifier().toLower().startsWith(QLatin1String("sv"));
}

} // namespace

QString sectionHeader(const std::optional<QString>& sortKey) {
  return sectionHeader(sortKey, std::nullopt);
}

QString sectionHeader(const std::optional<QString>& sortKey,
                      const std::optional<basis::Locale>& locale) {
  const QString hash = QStringLiteral("#");
  const QString key = sortKey.value_or(QString()).trimmed();
  if (key.isEmpty()) return hash;
  const QChar c = key.at(0);
  if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) return QString(c);
  if (c.isSurrogate()) return hash;
  if (!basis::CharacterSet::letters().contains(c.unicode())) return hash;
  const basis::Locale resolved = locale.value_or(basis::Locale::current());
  QString s(c);
  if (!sortsAsSwedish(resolved)) s = basis::folded(s, basis::FoldDiacritics, resolved.identifier());
  const QString upper = basis::toUpper(s, resolved.identifier());
  return upper.isEmpty() ? hash : upper;
}

QString sectionIdentifier(const QString& header) {
  return QStringLiteral("section_") + header;
}

} // namespace zentact::CQFastScrollSectioning

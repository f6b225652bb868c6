#include "CorvaneAppKit/FastScroll/CQFastScrollSectioning.h"

#include "basis/text/CaseMapping.h"
#include "basis/text/CharacterSet.h"

#include <QHash>
#include <QPair>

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
  if (!sortKey) return hash;
  // The first unit after leading white space and line breaks; no trimmed copy.
  const QString& key = *sortKey;
  qsizetype start = 0;
  while (start < key.size() && key.at(start).isSpace()) ++start;
  if (start == key.size()) return hash;
  const QChar c = key.at(start);
  if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) return QString(c);
  if (c.isSurrogate()) return hash;
  std::optional<basis::Locale> current;
  if (!locale) current = basis::Locale::current();
  const basis::Locale& resolved = locale ? *locale : *current;
  const QString identifier = resolved.identifier();
  // Small ASCII letters have neither marks to fold nor special upper cases, but for the
  // dotted i of Turkish and Azeri.
  if (c >= QLatin1Char('a') && c <= QLatin1Char('z') &&
      !(c == QLatin1Char('i') &&
        (identifier.startsWith(QLatin1String("tr")) || identifier.startsWith(QLatin1String("az")))))
    return QString(QChar(c.unicode() - 32));
  // Folding and case mapping through ICU cost far more than the rest: a unit's header
  // under one locale is remembered (per thread, bounded).
  thread_local QHash<QPair<QString, char16_t>, QString> remembered;
  const QPair<QString, char16_t> cacheKey(identifier, c.unicode());
  if (const auto hit = remembered.constFind(cacheKey); hit != remembered.constEnd()) return *hit;
  QString header = hash;
  if (basis::CharacterSet::letters().contains(c.unicode())) {
    QString s(c);
    if (!sortsAsSwedish(resolved)) s = basis::folded(s, basis::FoldDiacritics, identifier);
    const QString upper = basis::toUpper(s, identifier);
    if (!upper.isEmpty()) header = upper;
  }
  if (remembered.size() >= 4096) remembered.clear();
  remembered.insert(cacheKey, header);
  return header;
}

QString sectionIdentifier(const QString& header) {
  return QStringLiteral("section_") + header;
}

} // namespace zentact::CQFastScrollSectioning

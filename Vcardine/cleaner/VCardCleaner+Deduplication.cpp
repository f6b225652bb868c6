// Removing repeated single-valued metadata properties (the last one stays) and
// repeated group members (the first one stays), card by card.
#include "Vcardine/cleaner/VCardCleaner.h"
#include "Vcardine/cleaner/VCardCleanerDetail.h"

#include <QHash>

#include <set>

namespace zentact::vcard {

using namespace cleaner_detail;

namespace {

QString cardKey(const QString& line) {
  return VCardCleaner::asciiUppercased(line.left(11));
}

} // namespace

bool VCardCleaner::containsSingularPropertyIn(const QStringList& lines) {
  for (const QString& line : lines) {
    // Every singular name, and the member name, begins with X- or VND-.
    if (!nameMayStartWithExtensionPrefix(line)) continue;
    auto parts = propertyHeaderParts(line);
    if (!parts) continue;
    if (singularPropertiesUpper().contains(parts->name) || parts->name == const_memberUpper())
      return true;
  }
  return false;
}

QStringList VCardCleaner::deduplicateSingularProperties(const QStringList& lines) {
  QStringList result;
  QStringList card;
  card.reserve(32);
  bool insideCard = false;
  for (const QString& line : lines) {
    const QString key = cardKey(line);
    if (key.startsWith(u"BEGIN:VCARD"_qs)) {
      if (insideCard && !card.isEmpty()) {
        result << deduplicateSingularPropertiesWithinCard(card);
        card.clear();
      }
      card << line;
      insideCard = true;
    } else if (insideCard) {
      card << line;
      if (key.startsWith(u"END:VCARD"_qs)) {
        result << deduplicateSingularPropertiesWithinCard(card);
        card.clear();
        insideCard = false;
      }
    } else {
      result << line;
    }
  }
  if (!card.isEmpty()) result << deduplicateSingularPropertiesWithinCard(card);
  return result;
}

QStringList VCardCleaner::deduplicateSingularPropertiesWithinCard(const QStringList& lines) {
  if (lines.isEmpty()) return lines;
  QHash<QString, QList<qsizetype>> positions;
  for (qsizetype i = 0; i < lines.size(); ++i)
    if (auto parts = propertyHeaderParts(lines[i]);
        parts && singularPropertiesUpper().contains(parts->name))
      positions[parts->name] << i;
  std::set<qsizetype> drop;
  for (const auto& list : positions)
    for (qsizetype k = 0; k + 1 < list.size(); ++k) drop.insert(list[k]);
  QStringList kept;
  if (drop.empty()) {
    kept = lines;
  } else {
    for (qsizetype i = 0; i < lines.size(); ++i)
      if (!drop.count(i)) kept << lines[i];
  }
  return deduplicateMemberDuplicatesWithinCard(kept);
}

QStringList VCardCleaner::deduplicateMemberDuplicatesWithinCard(const QStringList& lines) {
  QSet<QString> seen;
  QStringList out;
  out.reserve(lines.size());
  for (const QString& line : lines) {
    auto parts = propertyHeaderParts(line);
    if (!parts || parts->name != const_memberUpper()) {
      out << line;
      continue;
    }
    const QString value = line.mid(firstUnquotedColonIndex(line) + 1);
    if (seen.contains(value)) continue;
    seen.insert(value);
    out << line;
  }
  return out;
}

} // namespace zentact::vcard

#include "Fundex/MapKit/MapItemText.h"

#include "Fundex/String/StringBasics.h"

#include <QStringList>

#include <charconv>
#include <cmath>

namespace zentact {

namespace {

// The platform's default text of a double: the shortest decimal that reads back as the
// same value, an integral one still written as a real ("48.0", not "48").
QString shortestDecimal(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  QString text = QString::fromLatin1(buffer, result.ptr - buffer);
  if (std::isfinite(value) && !text.contains(u'.') && !text.contains(u'e'))
    text += QStringLiteral(".0");
  return text;
}

} // namespace

QString formatPostalAddress(const PostalAddress& address) {
  QStringList cityLine;
  for (const QString& part : {address.city, address.state, address.postalCode})
    if (!part.isEmpty()) cityLine << part;
  QStringList lines;
  for (const QString& line : {address.street, cityLine.join(u' '), address.country})
    if (!line.isEmpty()) lines << line;
  return lines.join(u'\n');
}

QString getEffectiveName(const MapItem& item) {
  if (item.isCurrentLocation)
    return strings::trimmed(item.name.value_or(QStringLiteral("Current Location")));
  return strings::trimmed(item.placemark.name.value_or(QString()));
}

QString getEffectivePostalAddress(const MapItem& item, bool withMapItemName) {
  if (item.isCurrentLocation || !item.placemark.postalAddress) return QString();
  const QString address =
      formatPostalAddress(*item.placemark.postalAddress).replace(u'\n', QStringLiteral(", "));
  const QString name = getEffectiveName(item);
  if (!withMapItemName) return strings::trimmed(address);
  if (!name.isEmpty()) {
    if (address.contains(name, Qt::CaseInsensitive)) return strings::trimmed(address);
    return strings::trimmed(name + QStringLiteral(", ") + address);
  }
  return strings::trimmed(shortestDecimal(item.placemark.latitude) + u':' +
                          shortestDecimal(item.placemark.longitude) + QStringLiteral(", ") +
                          address);
}

} // namespace zentact

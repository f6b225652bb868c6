// Field values that a card keeps as URLs: messaging handles, geographic positions,
// e-mail addresses and references to related cards.

#include "ExtraDataMO.h"

#include "ZentactModel/ContactActions/ContactActionURLBuilder.h"
#include "ZentactModel/Shared/Utilities/CoordinateText.h"

#include <QUrl>

#include <array>
#include <charconv>

namespace zentact {

namespace {

struct Scheme {
  const char* prefix;
  std::uint64_t type;
};
// In the order they are tried; "xmpp:" and "x-apple:" serve several services.
constexpr std::array<Scheme, 7> kReadSchemes = {{{"aim:", 1},
                                                 {"ymsgr:", 4},
                                                 {"xmpp:", 0},
                                                 {"skype:", 7},
                                                 {"msnim:", 3},
                                                 {"icq:", 5},
                                                 {"x-apple:", 0}}};

QString schemeForService(std::uint64_t service) {
  switch (service) {
    case 1:
      return QStringLiteral("aim:");
    case 2:
    case 6:
    case 10:
      return QStringLiteral("xmpp:");
    case 3:
      return QStringLiteral("msnim:");
    case 4:
      return QStringLiteral("ymsgr:");
    case 5:
      return QStringLiteral("icq:");
    case 7:
      return QStringLiteral("skype:");
    case 8:
    case 9:
      return QStringLiteral("x-apple:");
    default:
      return QString();
  }
}

QString tikTokURL(const QString& handle) {
  QString s = handle;
  s.remove(u' ');
  QString name;
  const QUrl url(s);
  if (url.isValid()) {
    const QString path = url.path();
    name = path.section(u'/', -1);
    for (const QChar c : {u' ', u'(', u')', u'-'}) name.remove(c);
  } else {
    name = s;
    for (const QChar c : {u'(', u')', u'-'}) name.remove(c);
  }
  if (!name.startsWith(u'@')) name.prepend(u'@');
  return QStringLiteral("https://www.tiktok.com/%1").arg(name);
}

// The web link of a handle of the newer services; the trimmed handle when none is made.
QString serviceWebURL(std::uint64_t service, const QString& handle) {
  using B = ContactActionURLBuilder;
  const QString t = handle.trimmed();
  std::optional<IMTarget> target;
  switch (service) {
    case 11:
      target = B::whatsAppIMTarget(t);
      break;
    case 100:
      target = B::telegramIMTarget(t);
      break;
    case 101:
      target = B::signalIMTarget(t);
      break;
    case 102:
      target = B::microsoftTeamsIMTarget(t);
      break;
  }
  if (!target) return t;
  std::optional<QString> link;
  switch (target->kind) {
    case IMTarget::Kind::url:
      link = target->value;
      break;
    case IMTarget::Kind::phone:
      link = service == 11    ? B::whatsAppWebURL(target->value)
             : service == 100 ? B::telegramWebURLForPhone(target->value)
             : service == 101 ? B::signalWebURL(target->value)
                              : std::nullopt;
      break;
    case IMTarget::Kind::username:
      link = B::telegramWebURLForUsername(target->value);
      break;
    case IMTarget::Kind::email:
      link = B::teamsChatWebURL(target->value);
      break;
  }
  if (!link) return t;
  const QUrl url(*link);
  return url.isValid() ? url.toString(QUrl::FullyEncoded) : t;
}

QString formatG8(double value) {
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::general, 8);
  return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

} // namespace

std::optional<QString> ExtraDataMO::instantMessageUserNameFromURL(
    const std::optional<QString>& text, std::uint64_t* type) {
  if (!text) return std::nullopt;
  for (const Scheme& scheme : kReadSchemes) {
    const QString prefix = QString::fromLatin1(scheme.prefix);
    if (text->startsWith(prefix, Qt::CaseInsensitive)) {
      if (type) *type = scheme.type;
      return text->mid(prefix.size());
    }
  }
  if (type) *type = 0;
  return std::nullopt;
}

std::optional<QString> ExtraDataMO::imURLFromUserName(const std::optional<QString>& handle,
                                                      std::uint64_t* labelType) {
  if (!handle) return std::nullopt;
  std::uint64_t label = labelType ? *labelType : 0;
  std::uint64_t readType = 0;
  if (auto inner = instantMessageUserNameFromURL(handle, &readType)) {
    if (labelType) *labelType = (label & 0xF000) | readType;
    return inner;
  }
  QString name = *handle;
  if (name.startsWith(u'+')) {
    name.remove(0, 1);
    if (label == 0) label = 6;
  }
  const std::uint64_t service = label & 0x0FFF;
  QString result;
  if (service >= 1 && service <= 10)
    result = schemeForService(service) + name;
  else if (service == 11 || service == 100 || service == 101 || service == 102)
    result = serviceWebURL(service, *handle);
  else if (service == 12)
    result = tikTokURL(name);
  else
    result = name;
  if (labelType) *labelType = label;
  return result;
}

QString ExtraDataMO::geoURLFromLatitude(double latitude, double longitude) {
  return QStringLiteral("geo:") + formatG8(latitude) + u',' + formatG8(longitude);
}

std::optional<QString> ExtraDataMO::geoURLFromString(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  QString rest = *text;
  if (rest.startsWith(QStringLiteral("geo:"), Qt::CaseInsensitive)) rest.remove(0, 4);
  const auto coordinate = coordinateFromString(rest.trimmed());
  return coordinate ? geoURLFromLatitude(coordinate->latitude, coordinate->longitude)
                    : geoURLFromLatitude(0, 0);
}

std::optional<QString> ExtraDataMO::emailFromString(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  return text->startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive) ? text->mid(7) : *text;
}

QString ExtraDataMO::urlForRelatedContactUID(const QString& uid,
                                             const std::optional<QString>& name) {
  QString url = QStringLiteral("urn:uuid:") + uid;
  if (name && !name->isEmpty()) url += u':' + *name;
  return url;
}

} // namespace zentact

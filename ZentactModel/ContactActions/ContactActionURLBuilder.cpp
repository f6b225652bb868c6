#include "ContactActionURLBuilder.h"

#include "VantoCore/Phone/QPPhoneFormat.h"

#include <QUrl>

namespace zentact {

namespace {

bool isInvisibleFormat(char16_t c) {
  return c == 0x200B || c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

bool isPhonePunctuation(char16_t c) {
  return c == u'(' || c == u')' || c == u'-' || c == u'.' || (c >= 0x2010 && c <= 0x2014) ||
         c == 0x2212;
}

bool isAsciiDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}
bool isAsciiLetter(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

int asciiDigitCount(const QString& text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(), isAsciiDigit));
}

QString withoutIf(const QString& text, const std::function<bool(QChar)>& drop) {
  QString out;
  for (const QChar c : text)
    if (!drop(c)) out.append(c);
  return out;
}

// The prepared handle: invisible characters removed, trimmed.
QString prepared(const QString& handle) {
  return ContactActionURLBuilder::removingInvisibleFormatCharacters(handle).trimmed();
}

// The text after "https://host/", "http://host/" or "host/" (compared ignoring case).
std::optional<QString> afterLinkHost(const QString& text, const QString& host) {
  for (const QString& prefix : {QStringLiteral("https://") + host + u'/',
                                QStringLiteral("http://") + host + u'/', host + u'/'})
    if (text.startsWith(prefix, Qt::CaseInsensitive)) return text.mid(prefix.size());
  return std::nullopt;
}

// A handle written as a link is kept as that link.
std::optional<IMTarget> asLink(const QString& text) {
  const QUrl url(text.contains(QStringLiteral("://")) ? text : QStringLiteral("https://") + text,
                 QUrl::TolerantMode);
  if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
  return IMTarget{IMTarget::Kind::url, url.toString(QUrl::FullyEncoded)};
}

std::optional<IMTarget> phoneTarget(const QString& text) {
  const auto number = ContactActionURLBuilder::normalizedIMPhoneNumber(text);
  if (!number) return std::nullopt;
  return IMTarget{IMTarget::Kind::phone, *number};
}

} // namespace

QString ContactActionURLBuilder::removingInvisibleFormatCharacters(const QString& text) {
  return withoutIf(text, [](QChar c) { return isInvisibleFormat(c.unicode()); });
}

QString ContactActionURLBuilder::removingWhitespaceAndInvisibleCharacters(const QString& text) {
  return withoutIf(text, [](QChar c) { return c.isSpace() || isInvisibleFormat(c.unicode()); });
}

QString ContactActionURLBuilder::removingPhonePunctuation(const QString& text) {
  return withoutIf(text, [](QChar c) {
    return c.isSpace() || isInvisibleFormat(c.unicode()) || isPhonePunctuation(c.unicode());
  });
}

QString ContactActionURLBuilder::percentEncoded(const QString& text, QStringView extra) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  QString out;
  for (const char byte : text.toUtf8()) {
    const auto b = static_cast<unsigned char>(byte);
    const QChar c(b);
    if (b < 0x80 && (isAsciiLetter(c) || isAsciiDigit(c) || extra.contains(c))) {
      out.append(c);
    } else {
      out.append(u'%');
      out.append(QLatin1Char(kHex[b >> 4]));
      out.append(QLatin1Char(kHex[b & 0xF]));
    }
  }
  return out;
}

QString ContactActionURLBuilder::strippingDialingExtensionIfPhone(const QString& text) {
  const QString t = removingInvisibleFormatCharacters(text).trimmed();
  if (t.isEmpty() || t.contains(u'@')) return t;
  std::optional<QString> extension;
  const QString number = QPPhoneFormat::stripExtension(t, &extension).trimmed();
  if (!extension || number.isEmpty()) return t;
  for (const QChar c : number)
    if (isAsciiLetter(c) || QStringView(u"#&/:=?").contains(c)) return t;
  if (asciiDigitCount(number) == 0) return t;
  return number;
}

std::optional<QString> ContactActionURLBuilder::internationalPhoneNumber(const QString& text) {
  const QString d = removingPhonePunctuation(strippingDialingExtensionIfPhone(text));
  if (d.isEmpty() || d.contains(u'@')) return std::nullopt;
  const auto nonZeroDigitAt = [&](qsizetype i) {
    return i < d.size() && isAsciiDigit(d[i]) && d[i] != u'0';
  };
  if (d.startsWith(u'+')) return nonZeroDigitAt(1) ? std::optional(d) : std::nullopt;
  if (d.startsWith(QStringLiteral("00"))) {
    const QString rest = d.mid(2);
    if (nonZeroDigitAt(2) && asciiDigitCount(rest) >= 7) return u'+' + rest;
    return std::nullopt;
  }
  if (d.startsWith(u'0')) return std::nullopt;
  if (nonZeroDigitAt(0) && asciiDigitCount(d) >= 8) return d;
  return std::nullopt;
}

std::optional<QString> ContactActionURLBuilder::validatedTelegramUsername(const QString& text) {
  QString name = text.trimmed();
  if (name.startsWith(u'@')) name.remove(0, 1);
  if (name.isEmpty()) return std::nullopt;
  bool letter = false;
  for (const QChar c : name) {
    if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != u'_') return std::nullopt;
    letter = letter || isAsciiLetter(c);
  }
  return letter ? std::optional(name) : std::nullopt;
}

std::optional<QString> ContactActionURLBuilder::normalizedIMPhoneNumber(const QString& text) {
  const QString t = prepared(text);
  if (t.isEmpty() || asciiDigitCount(t) == 0) return std::nullopt;
  for (const QChar c : t)
    if (!isAsciiDigit(c) && c != u'+' && !c.isSpace() && !isPhonePunctuation(c.unicode()) &&
        !isInvisibleFormat(c.unicode()))
      return std::nullopt;
  const QString d = removingPhonePunctuation(t);
  if (d.count(u'+') > 1 || (d.contains(u'+') && !d.startsWith(u'+'))) return std::nullopt;
  return internationalPhoneNumber(d);
}

std::optional<QString> ContactActionURLBuilder::validatedTeamsEmail(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  for (const QChar c : t)
    if (c.isSpace() || QStringView(u"/?#,;:").contains(c)) return std::nullopt;
  const QStringList parts = t.split(u'@');
  if (parts.size() != 2 || parts[0].isEmpty() || parts[1].isEmpty()) return std::nullopt;
  return t;
}

std::optional<QString> ContactActionURLBuilder::whatsAppWebURL(const QString& phone) {
  const auto number = internationalPhoneNumber(phone);
  if (!number) return std::nullopt;
  return QStringLiteral("https://") + kWhatsAppShortLinkHost + u'/' +
         percentEncoded(*number, u"-._~+");
}

std::optional<QString> ContactActionURLBuilder::telegramWebURLForPhone(const QString& phone) {
  auto number = internationalPhoneNumber(phone);
  if (number && number->startsWith(u'+')) number->remove(0, 1);
  if (!number || number->isEmpty()) return std::nullopt;
  return QStringLiteral("https://") + kTelegramShortLinkHost + QStringLiteral("/+") +
         percentEncoded(*number, u"-._~");
}

std::optional<QString> ContactActionURLBuilder::telegramWebURLForUsername(const QString& name) {
  const auto valid = validatedTelegramUsername(name);
  if (!valid) return std::nullopt;
  return QStringLiteral("https://") + kTelegramShortLinkHost + u'/' + *valid;
}

std::optional<QString> ContactActionURLBuilder::signalWebURL(const QString& phone) {
  auto number = internationalPhoneNumber(phone);
  if (!number) return std::nullopt;
  if (!number->startsWith(u'+')) number->prepend(u'+');
  return QStringLiteral("https://") + kSignalLinkHost + QStringLiteral("/#p/") +
         percentEncoded(*number, u"+");
}

std::optional<QString> ContactActionURLBuilder::teamsChatWebURL(const QString& email) {
  const QString user = email.trimmed();
  if (user.isEmpty() || !user.contains(u'@')) return std::nullopt;
  return QStringLiteral("https://") + kTeamsWebHost + QStringLiteral("/l/chat/0/0?users=") +
         percentEncoded(user, u"-._~@");
}

std::optional<IMTarget> ContactActionURLBuilder::whatsAppIMTarget(const QString& handle) {
  const QString t = prepared(handle);
  if (t.isEmpty()) return std::nullopt;
  if (t.startsWith(QStringLiteral("whatsapp://"), Qt::CaseInsensitive)) {
    const QUrl link(t);
    const QStringList items = link.query(QUrl::FullyDecoded).split(u'&', Qt::SkipEmptyParts);
    if (link.host().compare(QStringLiteral("send"), Qt::CaseInsensitive) == 0 &&
        items.size() == 1 &&
        items.first().startsWith(QStringLiteral("phone="), Qt::CaseInsensitive))
      return phoneTarget(items.first().mid(6));
    return asLink(t);
  }
  if (t.startsWith(QStringLiteral("whatsapp:"), Qt::CaseInsensitive)) return phoneTarget(t.mid(9));
  if (const auto rest = afterLinkHost(t, kWhatsAppShortLinkHost)) {
    if (!std::any_of(rest->begin(), rest->end(), [](QChar c) { return c.isLetterOrNumber(); }))
      return std::nullopt;
    QString path = rest->trimmed();
    while (path.startsWith(u'/')) path.remove(0, 1);
    while (path.endsWith(u'/')) path.chop(1);
    if (auto phone = phoneTarget(path)) return phone;
    return asLink(t);
  }
  if (!t.contains(u':')) return phoneTarget(t);
  return t.contains(QStringLiteral("://")) ? asLink(t) : std::nullopt;
}

std::optional<IMTarget> ContactActionURLBuilder::telegramIMTarget(const QString& handle) {
  const QString t = prepared(handle);
  if (t.isEmpty()) return std::nullopt;
  const auto phoneOrName = [](const QString& text) -> std::optional<IMTarget> {
    if (auto phone = phoneTarget(text)) return phone;
    if (auto name = validatedTelegramUsername(text))
      return IMTarget{IMTarget::Kind::username, *name};
    return std::nullopt;
  };
  if (t.startsWith(QStringLiteral("telegram:"), Qt::CaseInsensitive)) return phoneOrName(t.mid(9));
  if (const auto rest = afterLinkHost(t, kTelegramShortLinkHost)) {
    QString path = rest->section(u'?', 0, 0);
    while (path.endsWith(u'/')) path.chop(1);
    if (path.isEmpty()) return std::nullopt;
    if (!rest->contains(u'?') && !path.contains(u'/'))
      if (auto target = path.startsWith(u'+') ? phoneTarget(path) : phoneOrName(path))
        return target;
    return asLink(t);
  }
  if (!t.contains(u':')) return phoneOrName(t);
  return t.contains(QStringLiteral("://")) ? asLink(t) : std::nullopt;
}

std::optional<IMTarget> ContactActionURLBuilder::signalIMTarget(const QString& handle) {
  const QString t = prepared(handle);
  if (t.isEmpty()) return std::nullopt;
  std::optional<QString> fragmentLink;
  if (t.startsWith(QStringLiteral("sgnl://") + kSignalLinkHost, Qt::CaseInsensitive))
    fragmentLink = QStringLiteral("https://") + t.mid(7);
  else if (afterLinkHost(t, kSignalLinkHost))
    fragmentLink = t.contains(QStringLiteral("://")) ? t : QStringLiteral("https://") + t;
  if (fragmentLink) {
    const QString fragment = fragmentLink->section(u'#', 1).trimmed();
    if (fragment.startsWith(QStringLiteral("p/"), Qt::CaseInsensitive))
      return phoneTarget(fragment.mid(2));
    const qsizetype skip = fragment.startsWith(QStringLiteral("eu/"), Qt::CaseInsensitive)  ? 3
                           : fragment.startsWith(QStringLiteral("u/"), Qt::CaseInsensitive) ? 2
                                                                                            : -1;
    const QString name = skip < 0 ? QString() : fragment.mid(skip).trimmed();
    if (name.isEmpty() ||
        std::any_of(name.begin(), name.end(), [](QChar c) { return c.isSpace(); }))
      return std::nullopt;
    return asLink(*fragmentLink);
  }
  if (t.startsWith(QStringLiteral("signal:"), Qt::CaseInsensitive)) return phoneTarget(t.mid(7));
  if (t.startsWith(QStringLiteral("tel:"), Qt::CaseInsensitive)) return phoneTarget(t.mid(4));
  if (!t.contains(u':')) return phoneTarget(t);
  return std::nullopt;
}

std::optional<IMTarget> ContactActionURLBuilder::microsoftTeamsIMTarget(const QString& handle) {
  const QString t = handle.trimmed();
  if (t.isEmpty()) return std::nullopt;
  const auto email = [](const QString& text) -> std::optional<IMTarget> {
    const auto valid = validatedTeamsEmail(text);
    if (!valid) return std::nullopt;
    return IMTarget{IMTarget::Kind::email, *valid};
  };
  if (t.startsWith(QStringLiteral("msteams:"), Qt::CaseInsensitive)) {
    const QString rest = t.mid(8);
    if (!rest.startsWith(u'/'))
      if (auto target = email(rest)) return target;
    // The web form of an application link: the same path on the web host.
    return asLink(QStringLiteral("https://") + kTeamsWebHost + rest);
  }
  if (afterLinkHost(t, kTeamsWebHost)) return asLink(t);
  if (t.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive)) return email(t.mid(7));
  if (t.startsWith(QStringLiteral("teams:"), Qt::CaseInsensitive)) return email(t.mid(6));
  if (!t.contains(u':')) return email(t);
  return std::nullopt;
}

} // namespace zentact

#include "VantoCore/Utilities/DoviUtilities.h"

#include "Fundex/String/StringBasics.h"
#include "VantoCore/Text/MailAddressText.h"
#include "VantoCore/Utilities/MiscCategories+Strings.h"

#include "basis/time/Locale.h"

namespace zentact {

namespace {

const QString kOutlook = QStringLiteral("com.microsoft.outlook");

QString changedByValue(const QMap<QString, QString>& changedBy, const char* localName) {
  return changedBy.value(kCalendarServerNamespace + u' ' + QLatin1String(localName));
}

// Given and family name in the order of the user's language: family first without a
// space for Chinese, Japanese and Korean, family first for Hungarian and Vietnamese.
QString personName(const QString& first, const QString& last) {
  const QString language = basis::Locale::current().languageCode();
  if (language == u"ja" || language == u"zh" || language == u"ko") return last + first;
  if (language == u"hu" || language == u"vi") return last + u' ' + first;
  return first + u' ' + last;
}

} // namespace

std::optional<QString> doviToEmailFromString(const QString& address, bool upperCase) {
  const auto escaped = stringByAddingMailtoPercentEscapes(address);
  if (!escaped) return std::nullopt;
  return (upperCase ? QStringLiteral("MAILTO:") : QStringLiteral("mailto:")) + *escaped;
}

std::optional<QString> emailFromDoviToString(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  QString address = *text;
  if (address.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive)) address = address.mid(7);
  return stringByRemovingDoviToEncoding(address);
}

void DoviUtilities::parseEmail(const QString& text, std::optional<QString>& name,
                               std::optional<QString>& email) {
  name.reset();
  email.reset();
  if (text.isEmpty()) return;
  if (const qsizetype space = text.indexOf(QStringLiteral(" <")); space >= 0)
    name = strings::trimmed(QStringView(text).first(space));
  if (const qsizetype open = text.indexOf(u'<'); open >= 0) {
    if (const qsizetype close = text.indexOf(u'>', open + 1); close >= 0) {
      email = strings::trimmed(QStringView(text).mid(open + 1, close - open - 1));
      return;
    }
  }
  if (const qsizetype space = text.indexOf(QStringLiteral(" (")); space >= 0) {
    const QString before = strings::trimmed(QStringView(text).first(space));
    if (isValidEmail(before)) email = before;
  }
  if (const qsizetype open = text.indexOf(u'('); open >= 0) {
    if (const qsizetype close = text.indexOf(u')', open + 1); close >= 0) {
      name = strings::trimmed(QStringView(text).mid(open + 1, close - open - 1));
      return;
    }
  }
  if (!email) {
    const QString trimmed = strings::trimmed(text);
    if (isValidEmail(trimmed))
      email = trimmed;
    else
      name = trimmed;
  }
}

std::optional<QString> DoviUtilities::fullEmailForName(const std::optional<QString>& givenName,
                                                       const QString& email, bool reverse,
                                                       bool forEmailing) {
  const QString address = strings::trimmed(email);
  QString name = givenName.value_or(QString());
  if (forEmailing && !name.isEmpty() && defaultMailerIDOrAppleIfNull(true) == kOutlook)
    name.clear(); // Outlook takes bare addresses
  if (!name.isEmpty() && isValidEmail(address)) {
    if (reverse) return address + QStringLiteral(" (") + name + u')';
    if (forEmailing && name.contains(u','))
      return u'"' + name + QStringLiteral("\" <") + address + u'>';
    QString plain = name;
    plain.remove(u',');
    return plain + QStringLiteral(" <") + address + u'>';
  }
  std::optional<QString> parsedName;
  std::optional<QString> parsedEmail;
  parseEmail(name.isEmpty() ? address : email, parsedName, parsedEmail);
  if (parsedEmail && isValidEmail(*parsedEmail) && !(parsedName && isValidEmail(*parsedName)))
    return parsedEmail;
  return parsedName;
}

std::optional<QString> DoviUtilities::userNameFromChangedByDict(
    const QMap<QString, QString>& changedBy, std::optional<QString>* nameAndEmail) {
  const QString common = changedByValue(changedBy, "common-name");
  QString first = changedByValue(changedBy, "first-name");
  if (first.isEmpty()) first = changedByValue(changedBy, "firstName");
  QString last = changedByValue(changedBy, "last-name");
  if (last.isEmpty()) last = changedByValue(changedBy, "lastName");
  first = strings::trimmed(first);
  last = strings::trimmed(last);
  std::optional<QString> full;
  if (!first.isEmpty() && !last.isEmpty())
    full = personName(first, last);
  else if (!first.isEmpty())
    full = first;
  else if (!last.isEmpty())
    full = last;

  std::optional<QString> display;
  if (!common.isEmpty()) {
    display = common;
  } else {
    const QString named = strings::trimmed(changedByValue(changedBy, "name"));
    if (named.isEmpty()) {
      display = full;
    } else {
      const bool holdsParts = (first.isEmpty() || named.contains(first, Qt::CaseInsensitive)) &&
                              (last.isEmpty() || named.contains(last, Qt::CaseInsensitive));
      display = (full && !holdsParts) ? full : std::optional<QString>(named);
    }
  }
  std::optional<QString> email;
  if (const QString address = changedByValue(changedBy, "email-address"); !address.isEmpty())
    email = address;
  else if (const auto href = changedBy.constFind(QStringLiteral("href")); href != changedBy.cend())
    email = emailFromDoviToString(*href);
  // Nothing to name the author by: none, not an empty name.
  if (!display) display = email;
  if (nameAndEmail)
    *nameAndEmail = fullEmailForName(display, email.value_or(QString()), false, false);
  return display;
}

} // namespace zentact

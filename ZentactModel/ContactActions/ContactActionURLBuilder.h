#pragma once
// The text rules and web links of the messaging services that card fields store: the
// international phone-number rule, the Telegram user-name rule, the percent-encoder, and
// the messaging handle of a WhatsApp, Telegram, Signal or Microsoft Teams field read as a
// target (a number, a user name, an e-mail address, or a link kept as it is).
//
// A link given as the handle is kept as that link; the finer reading of each service's
// link forms (send links with extra query items, resolve links, Teams chat links) is the
// contact actions' own and not done here.
//
// Pure functions; any thread.

#include <QString>
#include <QStringList>

#include <optional>

namespace zentact {

inline const QString kWhatsAppShortLinkHost = QStringLiteral("wa.me");
inline const QString kTelegramShortLinkHost = QStringLiteral("t.me");
inline const QString kSignalLinkHost = QStringLiteral("signal.me");
inline const QString kTeamsWebHost = QStringLiteral("teams.microsoft.com");

struct IMTarget {
  enum class Kind { phone, username, email, url };
  Kind kind;
  QString value;
  bool operator==(const IMTarget&) const = default;
};

struct ContactActionURLBuilder {
  static QString removingInvisibleFormatCharacters(const QString& text);
  static QString removingWhitespaceAndInvisibleCharacters(const QString& text);
  static QString removingPhonePunctuation(const QString& text);
  // Every UTF-8 byte outside A-Z, a-z, 0-9 and `extra` as "%XX".
  static QString percentEncoded(const QString& text, QStringView extra);
  static QString strippingDialingExtensionIfPhone(const QString& text);
  // "+" and digits, or 8 or more digits not starting with 0; none otherwise.
  static std::optional<QString> internationalPhoneNumber(const QString& text);
  static std::optional<QString> validatedTelegramUsername(const QString& text);
  static std::optional<QString> normalizedIMPhoneNumber(const QString& text);
  static std::optional<QString> validatedTeamsEmail(const QString& text);

  // Web forms (the installed applications are never asked for here).
  static std::optional<QString> whatsAppWebURL(const QString& phone);
  static std::optional<QString> telegramWebURLForPhone(const QString& phone);
  static std::optional<QString> telegramWebURLForUsername(const QString& name);
  static std::optional<QString> signalWebURL(const QString& phone);
  static std::optional<QString> teamsChatWebURL(const QString& email);

  static std::optional<IMTarget> whatsAppIMTarget(const QString& handle);
  static std::optional<IMTarget> telegramIMTarget(const QString& handle);
  static std::optional<IMTarget> signalIMTarget(const QString& handle);
  static std::optional<IMTarget> microsoftTeamsIMTarget(const QString& handle);
};

} // namespace zentact

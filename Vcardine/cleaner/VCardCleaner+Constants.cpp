// The cleaner's shared vocabulary: token sets and the compiled header expressions.
// Everything is built once, on first use (function-local statics), and immutable.
#include "Vcardine/cleaner/VCardCleaner.h"

#include <algorithm>
#include <memory>

namespace zentact::vcard {

namespace {

QSet<QString> tokenSet(const char* names) {
  QSet<QString> set;
  for (const QString& n : QString::fromLatin1(names).split(u' ', Qt::SkipEmptyParts)) set.insert(n);
  return set;
}

// An optional group name (a letter, then at most nine letters, digits or hyphens,
// taken atomically) and its dot.
const QString kGroupPiece = QStringLiteral(R"((?:(?>[A-Za-z][A-Za-z0-9-]{0,9})\.)?)");
// Optionally a semicolon (a backslash may stand before it) and, lazily, parameter text
// or double-quoted strings, up to the header's colon.
const QString kParameterPiece = QStringLiteral(R"((?:(?:\\?;)(?:[^:"\r\n]|"[^"\r\n]*")*?)?)");
// N is only a header when strict name=value parameters lead to its colon: "N" alone
// is too common inside values.
const QString kNLookAhead =
    QStringLiteral(R"((?=(?:\\?;[A-Za-z0-9-]+=(?:[^;:"\r\n]|"[^"\r\n]*")*)*:))");

QString tokenPiece(const QString& token) {
  // Tokens hold only capital letters, digits and hyphens: nothing to escape.
  return token == u"N"_qs ? token + kNLookAhead : token;
}

} // namespace

const QString& VCardCleaner::CRLF() {
  static const QString s = QStringLiteral("\r\n");
  return s;
}

const QString& VCardCleaner::const_memberUpper() {
  static const QString s = QStringLiteral("X-ADDRESSBOOKSERVER-MEMBER");
  return s;
}

const QString& VCardCleaner::identifierLocale() {
  static const QString s = QStringLiteral("en_US_POSIX");
  return s;
}

const basis::CharacterSet& VCardCleaner::envelopeTrimCharacterSet() {
  static const basis::CharacterSet set = basis::CharacterSet::whitespaceAndNewlines().united(
      basis::CharacterSet::fromCharacters(u"\uFEFF\u200B"));
  return set;
}

const QStringList& VCardCleaner::allowlistPatternAlternations() {
  static const QStringList list{QStringLiteral("VND-[0-9]+-SENSITIVE-CONTENT-CONFIG")};
  return list;
}

const std::vector<basis::Regex>& VCardCleaner::allowlistPatternRegexes() {
  static const std::vector<basis::Regex> list = [] {
    std::vector<basis::Regex> out;
    for (const QString& alt : allowlistPatternAlternations())
      out.emplace_back(u'^' + alt + u'$', basis::Regex::CaseInsensitive);
    return out;
  }();
  return list;
}

const QSet<QString>& VCardCleaner::canonicalPropertyTokensUpper() {
  static const QSet<QString> set = tokenSet(
      "ADR AGENT ANNIVERSARY BIRTHPLACE BDAY CALADRURI CALURI CATEGORIES CLASS CLIENTPIDMAP "
      "DEATHDATE DEATHPLACE "
      "EMAIL EXPERTISE FBURL FN GENDER GEO HOBBY INTEREST IMPP KEY KIND LABEL LANG LOGO MAILER "
      "MEMBER N NAME "
      "NICKNAME NOTE ORG ORG-DIRECTORY PHOTO PRODID PROFILE RELATED REV ROLE SORT-STRING SOUND "
      "SOURCE TEL TITLE "
      "TZ UID URL VERSION XML "
      "X-ABADR X-ABUID X-ABLABEL X-ABRELATEDNAMES X-ABSHOWAS X-ABDATE X-ABORDER X-ABPHOTO "
      "X-MS-CARDPICTURE "
      "X-ANNIVERSARY X-ASSISTANT X-MANAGER X-SPOUSE X-CHILD X-GENDER X-MAIDENNAME X-SOCIALPROFILE "
      "X-CUSTOM "
      "X-CUSTOMDATE X-INTERESTS X-CREATED X-PHONETIC-FIRST-NAME X-PHONETIC-LAST-NAME "
      "X-PHONETIC-MIDDLE-NAME "
      "X-AIM X-MSN X-ICQ X-YAHOO X-GTALK X-GOOGLE-TALK X-SKYPE X-SKYPE-USERNAME X-SKYPE-SEX X-QQ "
      "X-JABBER "
      "X-TWITTER X-GADUGADU X-WAB-GENDER X-RELATIONSHIP-STATUS X-OSTREL-LOCAL-UID "
      "X-OSTREL-MODIFIED-BY "
      "X-OSTREL-NOTES X-OSTREL-ATTACH X-OSTREL-LOCAL-LINK-ID X-OSTREL-LOCAL-NOTES "
      "X-OSTREL-PRIVATE-NOTES "
      "X-OSTREL-LOCAL-CATEGORIES X-OSTREL-LOCAL-SHOW-DATES X-ADDRESSBOOKSERVER-KIND "
      "X-ADDRESSBOOKSERVER-MEMBER "
      "X-FC-CLUSTER-ID X-BIRTHPLACE X-DEATHPLACE X-EXPERTISE X-HOBBY X-LANG");
  return set;
}

const QSet<QString>& VCardCleaner::allowlistFixedUpper() {
  static const QSet<QString> set = tokenSet(
      "ADR ANNIVERSARY BDAY CATEGORIES CLASS EMAIL FN GEO KEY LOGO N NICKNAME NOTE ORG PHOTO "
      "PRODID REV ROLE "
      "SORT-STRING SOUND TEL TITLE TZ UID URL VERSION SOURCE FBURL CALURI CALADRURI "
      "X-ABADR X-ABDATE X-ABLABEL X-ABORDER X-ABRELATEDNAMES X-ABSHOWAS X-ACTIVITY-ALERT "
      "X-ADDRESSBOOKSERVER-KIND "
      "X-ADDRESSBOOKSERVER-MEMBER X-ADDRESSBOOKSERVER-PHONEME-DATA X-ADDRESSING-GRAMMAR X-ALT-NOTE "
      "X-APPLE-SUBADMINISTRATIVEAREA X-APPLE-SUBLOCALITY X-OSTREL-LOCAL-UID X-OSTREL-MODIFIED-BY "
      "X-OSTREL-NOTES "
      "X-CREATED X-EVOLUTION-ASSISTANT X-EVOLUTION-BLOG-URL X-EVOLUTION-FILE-AS "
      "X-EVOLUTION-MANAGER "
      "X-EVOLUTION-SPOUSE X-EVOLUTION-VIDEO-URL X-GENDER X-IMAGEHASH X-IMAGETYPE X-INTERESTS "
      "X-KIND X-LANG "
      "X-MAIDENNAME X-MEMBER X-MOZILLA-HTML X-MS-IMADDRESS X-MSN X-FC-CLUSTER-ID "
      "X-PHONETIC-LAST-NAME "
      "X-RELATIONSHIP-STATUS X-SHARED-PHOTO-DISPLAY-PREF X-SOCIALPROFILE");
  return set;
}

const QSet<QString>& VCardCleaner::singularPropertiesUpper() {
  static const QSet<QString> set = tokenSet(
      "X-OSTREL-MODIFIED-BY X-CREATED X-OSTREL-LOCAL-UID X-ABSHOWAS X-SHARED-PHOTO-DISPLAY-PREF "
      "VND-63-SENSITIVE-CONTENT-CONFIG");
  return set;
}

const basis::Regex& VCardCleaner::allowedHeaderRegex() {
  static const basis::Regex re = [] {
    QStringList tokens = allowlistFixedUpper().values();
    // Longest first, so that a longer name wins over its prefix (NOTE before N).
    std::sort(tokens.begin(), tokens.end(), [](const QString& a, const QString& b) {
      return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    QStringList pieces;
    for (const QString& t : tokens) pieces << tokenPiece(t);
    for (const QString& alt : allowlistPatternAlternations()) pieces << u"(?:"_qs + alt + u')';
    return basis::Regex(QStringLiteral("(?i)") + kGroupPiece + u"(?:"_qs + pieces.join(u'|') +
                            u')' + kParameterPiece + u':',
                        0, u':');
  }();
  return re;
}

const basis::Regex& VCardCleaner::anyUpperHeaderRegex() {
  static const basis::Regex re = [] {
    QStringList tokens;
    for (const QString& t : allowlistFixedUpper())
      if (!t.startsWith(u"X-"_qs) && !t.startsWith(u"VND-"_qs)) tokens << t;
    std::sort(tokens.begin(), tokens.end());
    QStringList pieces;
    for (const QString& t : tokens) pieces << tokenPiece(t);
    return basis::Regex(QStringLiteral("(?i)") + kGroupPiece + u"((?:"_qs + pieces.join(u'|') +
                            QStringLiteral(R"()|(?:X-|VND-)(?:(?!X-|VND-)[A-Z0-9-])+))") +
                            kParameterPiece + u':',
                        0, u':');
  }();
  return re;
}

const basis::Regex& VCardCleaner::groupPrefixRegex() {
  static const basis::Regex re(QStringLiteral(R"((?i)^(?>[A-Za-z][A-Za-z0-9-]{0,9})\.)"));
  return re;
}

const basis::Regex& VCardCleaner::danglingFragmentRegex() {
  static const basis::Regex re(QStringLiteral(R"(((?:X-|VND-)[A-Z0-9-]+)$)"),
                               basis::Regex::CaseInsensitive);
  return re;
}

const basis::Regex& VCardCleaner::trailingExtendedHeaderFragmentRegex() {
  static const basis::Regex re(QStringLiteral(R"((?i)((?:X-|VND-)[A-Z0-9-]+(?:;[^:\r\n]*)?\s*)$)"));
  return re;
}

const basis::Regex& VCardCleaner::itemGroupRegex() {
  static const basis::Regex re(QStringLiteral(R"((?i)(item[0-9]{1,4})\.)"));
  return re;
}

} // namespace zentact::vcard

#pragma once
// QPPhoneFormat: formats, validates and normalises telephone numbers for display and for
// dialing, by country. All country knowledge comes from one binary rules file,
// "PhoneFormats.dat" in the bundle "VantoCore.bundle" beside the library (generated from
// libphonenumber's metadata when the library is built):
// per calling code its countries, trunk and international access prefixes, and ordered
// rule sets saying which national numbers exist and how they are grouped. Extensions
// written in many ways ("x12", "ext. 12", ", 12", ";ext=12") are split off and normalised.
//
// Rules file layout (little-endian, NUL-terminated UTF-8 strings): a count N, N entries
// of 12 bytes (calling code, country code, block offset counted from the end of the
// table), then per calling code a block: rule-set table offset (from the block), format
// pool offset (from the rule-set table), rule-set count, trunk prefixes and international
// prefixes (each list ended by an empty string), then rule sets (match length, rule
// count, 16-byte rules). Reads past the end of the data answer 0 or the empty string.
//
// Threads: the class-level text helpers are pure. A formatter fills its caches on use
// without a lock: one thread at a time. The shared rules data and instance are made once.

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace zentact {

struct PhoneRule {
  int minVal = 0, maxVal = 0, byte8 = 0, maxLen = 0, otherFlag = 0, prefixLen = 0, flag12 = 0,
      flag13 = 0;
  QString format;
  bool hasTrunkPrefix() const { return flag12 & 1; }
  bool hasIntlPrefix() const { return flag12 & 2; }
  // The national number grouped by the pattern; `intl` or `trunk` placed where the pattern
  // says ("c", "n") or else in front.
  QString formatNumber(const QString& str, const QString& intl, const QString& trunk) const;
  QString description() const;
};

struct RuleSet {
  int matchLen = 0;
  std::vector<PhoneRule> rules;
  std::optional<QString> format(const QString& str, const QString& intl, const QString& trunk,
                                bool prefixRequired) const;
  bool isValid(const QString& str, const QString& intl, const QString& trunk,
               bool prefixRequired) const;
  QString description() const;

private:
  const PhoneRule* match(const QString& str, const QString& intl, const QString& trunk,
                         bool prefixRequired, bool* withoutIntl) const;
};

struct CallingCodeInfo {
  QString callingCode;
  QSet<QString> countries;
  QStringList trunkPrefixes;
  QStringList intlPrefixes;
  std::vector<RuleSet> ruleSets;
  QString format(const QString& number) const;
  bool isValidPhoneNumber(const QString& number) const;
  // The first international or trunk prefix (file order) the number starts with.
  std::optional<QString> matchingAccessCode(const QString& number) const;
  std::optional<QString> matchingTrunkCode(const QString& number) const;
  QString description() const;
};

class QPPhoneFormat {
public:
  // The shared formatter of the current locale's country.
  static QPPhoneFormat& instance();
  // The rules file of the library's bundle; empty when the resource is missing.
  static const QByteArray& formatData();

  // Text helpers.
  static QString strip(const QString& text);
  static QString stripBrackets(const QString& text);
  static QString stripExtension(const QString& text, std::optional<QString>* extension = nullptr);
  static QString normalizedDialingExtension(const QString& extension);
  static QString trimTrailingSpacesAndInvisibleFormat(const QString& text);
  static QString trimSpacesAndInvisibleFormat(const QString& text);
  static QString replaceStandaloneXWithComma(const QString& text);
  static int extensionKeywordPrefixLengthAtIndex(qsizetype index, const QString& text);
  static bool isASCIILetter(QChar c);
  static bool isASCIIDigit(QChar c);
  static bool isHorizontalSpace(QChar c);
  static bool isInvisibleFormatChar(QChar c);

  // A formatter over the shared rules data; an empty country means the current locale's.
  explicit QPPhoneFormat(const QString& defaultCountry = {});
  // A formatter over the given rules data.
  QPPhoneFormat(QByteArray data, const QString& defaultCountry);

  std::optional<QString> defaultCallingCode() const { return defaultCallingCode_; }
  std::optional<QString> callingCodeForCountryCode(const QString& country) const;
  std::optional<QSet<QString>> countriesForCallingCode(const QString& callingCode) const;
  // The info of the number's leading 1, 2 or 3 digits, shortest first.
  const CallingCodeInfo* findCallingCodeInfo(const QString& number);
  // Parsed on first use and kept; none for a calling code the file lacks.
  const CallingCodeInfo* callingCodeInfo(const QString& callingCode);

  QString format(const QString& text);
  QString formatForDialing(const QString& text);
  bool isPhoneNumberValid(const QString& text);
  std::optional<QString> absoluteInternationalFormat(const QString& text);

private:
  const CallingCodeInfo* defaultInfo();

  QByteArray data_;
  QString defaultCountry_;
  std::optional<QString> defaultCallingCode_;
  QHash<QString, QString> countryToCallingCode_;
  QHash<QString, qsizetype> callingCodeOffsets_;
  QHash<QString, QSet<QString>> callingCodeCountries_;
  QHash<QString, std::shared_ptr<CallingCodeInfo>> infos_;
};

} // namespace zentact

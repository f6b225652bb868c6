#include "VantoCore/Phone/QPPhoneFormat.h"

#include "basis/bundle/Bundle.h"
#include "basis/time/Locale.h"

#include <QFile>

#include <cstring>

namespace zentact {

namespace {

// Reads that would reach past the end of the data answer 0 or the empty string, so a
// damaged file yields no rules rather than stray memory.
int read16(const QByteArray& d, qsizetype at) {
  if (at < 0 || at + 2 > d.size()) return 0;
  const auto* b = reinterpret_cast<const unsigned char*>(d.constData() + at);
  return b[0] | (b[1] << 8);
}

qint32 read32(const QByteArray& d, qsizetype at) {
  if (at < 0 || at + 4 > d.size()) return 0;
  const auto* b = reinterpret_cast<const unsigned char*>(d.constData() + at);
  return static_cast<qint32>(static_cast<quint32>(b[0]) | (static_cast<quint32>(b[1]) << 8) |
                             (static_cast<quint32>(b[2]) << 16) |
                             (static_cast<quint32>(b[3]) << 24));
}

int read8(const QByteArray& d, qsizetype at) {
  return at >= 0 && at < d.size() ? static_cast<unsigned char>(d[at]) : 0;
}

// The string at `at` (up to its NUL, or to `limit`); `next` receives the offset after the NUL.
QString readString(const QByteArray& d, qsizetype at, qsizetype limit, qsizetype* next = nullptr) {
  limit = std::min(limit, d.size());
  if (at < 0 || at >= limit) {
    if (next) *next = limit + 1;
    return {};
  }
  qsizetype end = at;
  while (end < limit && d[end] != '\0') ++end;
  if (next) *next = end + 1;
  return QString::fromUtf8(d.constData() + at, end - at);
}

bool startsWithKeyword(const QString& text, qsizetype index, QStringView keyword) {
  return index + keyword.size() <= text.size() &&
         QStringView(text).mid(index, keyword.size()).compare(keyword, Qt::CaseInsensitive) == 0;
}

} // namespace

// ---- rules ----

QString PhoneRule::formatNumber(const QString& str, const QString& intl,
                                const QString& trunk) const {
  QString result;
  qsizetype cursor = 0;
  bool bracketOpen = false, placedIntl = false, placedTrunk = false;
  QChar previous;
  for (const QChar c : format) {
    const bool digitsRemain = cursor < str.size();
    if (c == u'#') {
      if (digitsRemain)
        result += str[cursor++];
      else if (bracketOpen)
        result += u' ';
    } else if (c == u'c') {
      if (!intl.isEmpty()) result += intl;
      placedIntl = true;
    } else if (c == u'n') {
      if (!trunk.isEmpty()) result += trunk;
      placedTrunk = true;
    } else if (c == u' ' &&
               ((previous == u'n' && trunk.isEmpty()) || (previous == u'c' && intl.isEmpty()))) {
      // no blank after a prefix that is not written
    } else {
      if (c == u'(' && digitsRemain) bracketOpen = true;
      if (digitsRemain || (c == u')' && bracketOpen)) {
        result += c;
        if (c == u')') bracketOpen = false;
      }
    }
    previous = c;
  }
  if (!intl.isEmpty() && !placedIntl) return intl + u' ' + result;
  if (!trunk.isEmpty() && !placedTrunk) return trunk + result;
  return result;
}

QString PhoneRule::description() const {
  return QStringLiteral(
             "Rule: { minVal: %1, maxVal: %2, byte8: %3, maxLen: %4, nFlag: %5, prefixLen: %6, "
             "flag12: %7, "
             "flag13: %8, format: %9 }")
      .arg(minVal)
      .arg(maxVal)
      .arg(byte8)
      .arg(maxLen)
      .arg(otherFlag)
      .arg(prefixLen)
      .arg(flag12)
      .arg(flag13)
      .arg(format);
}

const PhoneRule* RuleSet::match(const QString& str, const QString& intl, const QString& trunk,
                                bool prefixRequired, bool* withoutIntl) const {
  *withoutIntl = false;
  if (str.size() < matchLen) return nullptr;
  const int val = str.left(matchLen).toInt();
  std::vector<const PhoneRule*> candidates;
  for (const PhoneRule& rule : rules)
    if (rule.minVal <= val && val <= rule.maxVal && str.size() <= rule.maxLen)
      candidates.push_back(&rule);
  for (const PhoneRule* rule : candidates) {
    const bool plain = intl.isEmpty() && trunk.isEmpty() &&
                       (!prefixRequired || (!rule->hasTrunkPrefix() && !rule->hasIntlPrefix()));
    if (plain || (!trunk.isEmpty() && rule->hasTrunkPrefix()) ||
        (!intl.isEmpty() && rule->hasIntlPrefix()))
      return rule;
  }
  if (prefixRequired) return nullptr;
  if (!intl.isEmpty()) {
    for (const PhoneRule* rule : candidates)
      if (trunk.isEmpty() || rule->hasTrunkPrefix()) return rule;
    return nullptr;
  }
  if (!trunk.isEmpty() && !candidates.empty()) {
    *withoutIntl = true;
    return candidates.front();
  }
  return nullptr;
}

std::optional<QString> RuleSet::format(const QString& str, const QString& intl,
                                       const QString& trunk, bool prefixRequired) const {
  bool withoutIntl = false;
  const PhoneRule* rule = match(str, intl, trunk, prefixRequired, &withoutIntl);
  if (!rule) return std::nullopt;
  return rule->formatNumber(str, withoutIntl ? QString() : intl, trunk);
}

bool RuleSet::isValid(const QString& str, const QString& intl, const QString& trunk,
                      bool prefixRequired) const {
  bool withoutIntl = false;
  return match(str, intl, trunk, prefixRequired, &withoutIntl) != nullptr;
}

QString RuleSet::description() const {
  QStringList texts;
  for (const auto& rule : rules) texts.append(rule.description());
  return u"RuleSet: { matchLen: "_qs + QString::number(matchLen) + u", rules: ("_qs +
         texts.join(u", "_qs) + u") }"_qs;
}

std::optional<QString> CallingCodeInfo::matchingAccessCode(const QString& number) const {
  for (const QString& prefix : intlPrefixes)
    if (!prefix.isEmpty() && number.startsWith(prefix)) return prefix;
  return std::nullopt;
}

std::optional<QString> CallingCodeInfo::matchingTrunkCode(const QString& number) const {
  for (const QString& prefix : trunkPrefixes)
    if (!prefix.isEmpty() && number.startsWith(prefix)) return prefix;
  return std::nullopt;
}

namespace {
struct Split {
  QString intl, trunk, rest;
};
Split splitNumber(const CallingCodeInfo& info, const QString& number) {
  if (number.startsWith(info.callingCode))
    return {info.callingCode, {}, number.mid(info.callingCode.size())};
  if (const auto trunk = info.matchingTrunkCode(number))
    return {{}, *trunk, number.mid(trunk->size())};
  return {{}, {}, number};
}
} // namespace

QString CallingCodeInfo::format(const QString& number) const {
  const Split s = splitNumber(*this, number);
  for (bool prefixRequired : {true, false})
    for (const RuleSet& set : ruleSets)
      if (auto result = set.format(s.rest, s.intl, s.trunk, prefixRequired)) return *result;
  if (!s.intl.isEmpty() && !s.rest.isEmpty()) return callingCode + u' ' + s.rest;
  return number;
}

bool CallingCodeInfo::isValidPhoneNumber(const QString& number) const {
  const Split s = splitNumber(*this, number);
  for (bool prefixRequired : {true, false})
    for (const RuleSet& set : ruleSets)
      if (set.isValid(s.rest, s.intl, s.trunk, prefixRequired)) return true;
  return false;
}

QString CallingCodeInfo::description() const {
  QStringList sets;
  for (const auto& set : ruleSets) sets.append(set.description());
  QStringList countryList(countries.cbegin(), countries.cend());
  countryList.sort();
  return u"CountryInfo { countries: ("_qs + countryList.join(u", "_qs) + u"), code: "_qs +
         callingCode + u", trunkPrefixes: ("_qs + trunkPrefixes.join(u", "_qs) +
         u"), intlPrefixes: ("_qs + intlPrefixes.join(u", "_qs) + u")"_qs + u", rule sets: ("_qs +
         sets.join(u", "_qs) + u") }"_qs;
}

// ---- text helpers ----

bool QPPhoneFormat::isASCIILetter(QChar c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
bool QPPhoneFormat::isASCIIDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}
bool QPPhoneFormat::isHorizontalSpace(QChar c) {
  return c == u'\t' || c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F);
}
bool QPPhoneFormat::isInvisibleFormatChar(QChar c) {
  const char16_t u = c.unicode();
  return u == 0x200B || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) ||
         (u >= 0x2066 && u <= 0x2069) || u == 0x061C || u == 0xFEFF;
}

QString QPPhoneFormat::strip(const QString& text) {
  if (text.isNull()) return {};
  QString result;
  for (QChar c : text)
    if (QStringView(u"0123456789+*#").contains(c)) result += c;
  return result;
}

QString QPPhoneFormat::stripBrackets(const QString& text) {
  if (text.isNull()) return {};
  QString result = text;
  result.remove(u'(').remove(u')');
  return result;
}

QString QPPhoneFormat::trimTrailingSpacesAndInvisibleFormat(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 &&
         ((text[end - 1].isSpace() && text[end - 1] != u'\n' && text[end - 1] != u'\r') ||
          isInvisibleFormatChar(text[end - 1])))
    --end;
  return text.left(end);
}

QString QPPhoneFormat::trimSpacesAndInvisibleFormat(const QString& text) {
  qsizetype start = 0, end = text.size();
  while (start < end && (text[start].isSpace() || isInvisibleFormatChar(text[start]))) ++start;
  while (end > start && (text[end - 1].isSpace() || isInvisibleFormatChar(text[end - 1]))) --end;
  return text.mid(start, end - start);
}

int QPPhoneFormat::extensionKeywordPrefixLengthAtIndex(qsizetype index, const QString& text) {
  if (index < 0 || index >= text.size()) return 0;
  if (index > 0 && isASCIILetter(text[index - 1])) return 0;
  for (const char16_t* keyword : {u"extension", u"extn", u"ext"}) {
    const QStringView k(keyword);
    if (!startsWithKeyword(text, index, k)) continue;
    qsizetype at = index + k.size();
    if (at < text.size() && isASCIILetter(text[at])) return 0;
    if (at < text.size() && (text[at] == u':' || text[at] == u'.')) ++at;
    while (at < text.size() && (isHorizontalSpace(text[at]) || isInvisibleFormatChar(text[at])))
      ++at;
    return at < text.size() && isASCIIDigit(text[at]) ? static_cast<int>(at - index) : 0;
  }
  return 0;
}

QString QPPhoneFormat::stripExtension(const QString& text, std::optional<QString>* extension) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    const bool standaloneX = (c == u'x' || c == u'X') && (i == 0 || !isASCIILetter(text[i - 1]));
    if (c == u',' || c == u';' || standaloneX || extensionKeywordPrefixLengthAtIndex(i, text) > 0) {
      if (extension) *extension = text.mid(i);
      return trimTrailingSpacesAndInvisibleFormat(text.left(i));
    }
  }
  if (extension) extension->reset();
  return text;
}

QString QPPhoneFormat::replaceStandaloneXWithComma(const QString& text) {
  QString result;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if ((c == u'x' || c == u'X') && (i == 0 || !isASCIILetter(text[i - 1]))) {
      result += u',';
      while (i + 1 < text.size() && isHorizontalSpace(text[i + 1])) ++i;
      continue;
    }
    result += c;
  }
  return result;
}

QString QPPhoneFormat::normalizedDialingExtension(const QString& extension) {
  const QString text = trimSpacesAndInvisibleFormat(extension);
  if (text.isEmpty()) return u""_qs;
  if (text.size() >= 5 && text.startsWith(u";ext=", Qt::CaseInsensitive))
    return text.left(5) + trimSpacesAndInvisibleFormat(text.mid(5));
  if (const int prefix = extensionKeywordPrefixLengthAtIndex(0, text); prefix > 0)
    return u","_qs + replaceStandaloneXWithComma(text.mid(prefix));
  if (text[0] == u'x' || text[0] == u'X') {
    qsizetype at = 1;
    while (at < text.size() && (isHorizontalSpace(text[at]) || isInvisibleFormatChar(text[at])))
      ++at;
    return u","_qs + replaceStandaloneXWithComma(text.mid(at));
  }
  return replaceStandaloneXWithComma(text);
}

// ---- formatter ----

const QByteArray& QPPhoneFormat::formatData() {
  static const QByteArray data = [] {
    const auto bundle = basis::Bundle::moduleBundle(u"VantoCore.bundle"_qs,
                                                    reinterpret_cast<const void*>(&formatData));
    const auto path =
        bundle ? bundle->pathForResource(u"PhoneFormats"_qs, u"dat"_qs) : std::nullopt;
    QFile file(path.value_or(QString()));
    return path && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  return data;
}

QPPhoneFormat& QPPhoneFormat::instance() {
  static QPPhoneFormat formatter;
  return formatter;
}

QPPhoneFormat::QPPhoneFormat(const QString& defaultCountry)
    : QPPhoneFormat(formatData(), defaultCountry) {}

QPPhoneFormat::QPPhoneFormat(QByteArray data, const QString& defaultCountry)
    : data_(std::move(data)) {
  defaultCountry_ = defaultCountry.isEmpty()
                        ? basis::Locale::current().regionCode().value_or(QString()).toLower()
                        : defaultCountry.toLower();
  const qint32 count = read32(data_, 0);
  if (count <= 0 || static_cast<qint64>(count) * 12 + 4 > data_.size()) return;
  const qsizetype tableEnd = static_cast<qsizetype>(count) * 12 + 4;
  for (qint32 k = 0; k < count; ++k) {
    const qsizetype entry = 4 + 12 * static_cast<qsizetype>(k);
    const QString code = readString(data_, entry, entry + 4);
    const QString country = readString(data_, entry + 4, entry + 8).toLower();
    countryToCallingCode_.insert(country, code);
    callingCodeOffsets_.insert(code, read32(data_, entry + 8) + tableEnd);
    callingCodeCountries_[code].insert(country);
    if (country == defaultCountry_) defaultCallingCode_ = code;
  }
  if (defaultCallingCode_) callingCodeInfo(*defaultCallingCode_);
}

std::optional<QString> QPPhoneFormat::callingCodeForCountryCode(const QString& country) const {
  const auto it = countryToCallingCode_.constFind(country.toLower());
  return it == countryToCallingCode_.cend() ? std::nullopt : std::optional(it.value());
}

std::optional<QSet<QString>> QPPhoneFormat::countriesForCallingCode(
    const QString& callingCode) const {
  const QString code = callingCode.startsWith(u'+') ? callingCode.mid(1) : callingCode;
  const auto it = callingCodeCountries_.constFind(code);
  return it == callingCodeCountries_.cend() ? std::nullopt : std::optional(it.value());
}

const CallingCodeInfo* QPPhoneFormat::findCallingCodeInfo(const QString& number) {
  for (int length = 1; length <= 3 && length <= number.size(); ++length)
    if (const CallingCodeInfo* info = callingCodeInfo(number.left(length))) return info;
  return nullptr;
}

const CallingCodeInfo* QPPhoneFormat::callingCodeInfo(const QString& callingCode) {
  if (const auto cached = infos_.constFind(callingCode); cached != infos_.cend())
    return cached.value().get();
  const auto offset = callingCodeOffsets_.constFind(callingCode);
  if (offset == callingCodeOffsets_.cend()) return nullptr;
  const qsizetype a = offset.value();
  auto info = std::make_shared<CallingCodeInfo>();
  info->callingCode = callingCode;
  info->countries = callingCodeCountries_.value(callingCode);
  const qsizetype ruleSetTable = a + read16(data_, a);
  const qsizetype pool = ruleSetTable + read16(data_, a + 4);
  const int setCount = read16(data_, a + 8);
  qsizetype at = a + 12;
  for (QStringList* list : {&info->trunkPrefixes, &info->intlPrefixes}) {
    while (at < data_.size()) {
      qsizetype next = 0;
      const QString prefix = readString(data_, at, data_.size(), &next);
      at = next;
      if (prefix.isEmpty()) break;
      list->append(prefix);
    }
  }
  at = ruleSetTable;
  for (int s = 0; s < setCount && at + 4 <= data_.size(); ++s) {
    RuleSet set;
    set.matchLen = read16(data_, at);
    const int ruleCount = read16(data_, at + 2);
    at += 4;
    for (int r = 0; r < ruleCount && at + 16 <= data_.size(); ++r, at += 16) {
      PhoneRule rule;
      rule.minVal = read32(data_, at);
      rule.maxVal = read32(data_, at + 4);
      rule.byte8 = read8(data_, at + 8);
      rule.maxLen = read8(data_, at + 9);
      rule.otherFlag = read8(data_, at + 10);
      rule.prefixLen = read8(data_, at + 11);
      rule.flag12 = read8(data_, at + 12);
      rule.flag13 = read8(data_, at + 13);
      rule.format = readString(data_, pool + read16(data_, at + 14), data_.size());
      if (const qsizetype open = rule.format.indexOf(u"[["); open >= 0) {
        const qsizetype close = rule.format.indexOf(u"]]", open);
        // An unclosed "[[" drops the rest of the pattern.
        rule.format.remove(open, close < 0 ? rule.format.size() - open : close + 2 - open);
      }
      set.rules.push_back(std::move(rule));
    }
    info->ruleSets.push_back(std::move(set));
  }
  infos_.insert(callingCode, info);
  return info.get();
}

const CallingCodeInfo* QPPhoneFormat::defaultInfo() {
  return defaultCallingCode_ ? callingCodeInfo(*defaultCallingCode_) : nullptr;
}

QString QPPhoneFormat::format(const QString& text) {
  std::optional<QString> extension;
  const QString number = stripExtension(text, &extension);
  for (QChar c : number)
    if (c.isLetter()) return text;
  const QString s = strip(number);
  QString result;
  if (s.startsWith(u'+')) {
    const QString digits = s.mid(1);
    const CallingCodeInfo* info = findCallingCodeInfo(digits);
    result = info ? u"+"_qs + info->format(digits) : number;
  } else if (const CallingCodeInfo* info = defaultInfo()) {
    if (const auto access = info->matchingAccessCode(s)) {
      const QString rest = s.mid(access->size());
      if (rest.isEmpty()) {
        result = *access;
      } else {
        const CallingCodeInfo* other = findCallingCodeInfo(rest);
        result = *access + u' ' + (other ? other->format(rest) : rest);
      }
    } else {
      result = info->format(s);
    }
  } else {
    result = number;
  }
  if (extension) result += u' ' + *extension;
  return result;
}

QString QPPhoneFormat::formatForDialing(const QString& text) {
  std::optional<QString> extension;
  const QString s = strip(stripExtension(text, &extension));
  const auto international = [](const CallingCodeInfo& info, const QString& digits) {
    QString national = digits.mid(info.callingCode.size());
    if (info.matchingTrunkCode(national) == u"0") national = national.mid(1);
    return u"+"_qs + info.callingCode + national;
  };
  QString result = s;
  if (s.startsWith(u'+')) {
    if (const CallingCodeInfo* info = findCallingCodeInfo(s.mid(1)))
      result = international(*info, s.mid(1));
  } else if (const CallingCodeInfo* info = defaultInfo()) {
    if (info->matchingAccessCode(s))
      result = s;
    else if (s.startsWith(info->callingCode))
      result = international(*info, s);
    else if (s.size() < 8 || s.startsWith(u'0'))
      result = s;
    else
      result = u"+"_qs + info->callingCode + s;
  }
  if (extension) result += normalizedDialingExtension(*extension);
  return result;
}

bool QPPhoneFormat::isPhoneNumberValid(const QString& text) {
  const QString s = strip(stripExtension(text));
  if (s.startsWith(u'+')) {
    const CallingCodeInfo* info = findCallingCodeInfo(s.mid(1));
    return info && info->isValidPhoneNumber(s.mid(1));
  }
  const CallingCodeInfo* info = defaultInfo();
  if (!info) return false;
  if (const auto access = info->matchingAccessCode(s)) {
    const QString rest = s.mid(access->size());
    const CallingCodeInfo* other = rest.isEmpty() ? nullptr : findCallingCodeInfo(rest);
    return other && other->isValidPhoneNumber(rest);
  }
  return info->isValidPhoneNumber(s);
}

std::optional<QString> QPPhoneFormat::absoluteInternationalFormat(const QString& text) {
  if (!isPhoneNumberValid(text)) return std::nullopt;
  const QString s = strip(text);
  if (s.startsWith(u'+')) return s;
  const CallingCodeInfo* info = defaultInfo();
  if (!info) return std::nullopt;
  QString candidate;
  if (const auto access = info->matchingAccessCode(s)) {
    candidate = u"+"_qs + s.mid(access->size());
  } else {
    QString rest = s;
    if (const auto trunk = info->matchingTrunkCode(s)) rest = s.mid(trunk->size());
    candidate = u"+"_qs + info->callingCode + rest;
  }
  return isPhoneNumberValid(candidate) ? std::optional(candidate) : std::nullopt;
}

} // namespace zentact

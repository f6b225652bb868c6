#include "ContactColumnSortCollation.h"

#include "TolerantStrings.h"

#include "basis/text/CaseMapping.h"
#include "basis/text/Collator.h"
#include "basis/text/Graphemes.h"
#include "basis/text/Normalization.h"

#include <unicode/uloc.h>
#include <unicode/ulocdata.h>
#include <unicode/uset.h>

#include <QSet>

#include <memory>

namespace zentact::ContactColumnSortCollation {

namespace {

const QStringList& latinCapitals() {
  static const QStringList capitals = [] {
    QStringList letters;
    for (char16_t c = u'A'; c <= u'Z'; ++c) letters << QString(QChar(c));
    return letters;
  }();
  return capitals;
}

const QSet<QString>& standardComparedKeys() {
  static const QSet<QString> keys = {
      QStringLiteral("firstLastSort"),
      QStringLiteral("lastFirstSort"),
      QStringLiteral("lastFirstNoPhoneticSort"),
      QStringLiteral("firstLastNoPhoneticSort"),
      QStringLiteral("companySort"),
  };
  return keys;
}

QString firstLastKey(bool phonetic) {
  return phonetic ? QStringLiteral("firstLastSort") : QStringLiteral("firstLastNoPhoneticSort");
}
QString lastFirstKey(bool phonetic) {
  return phonetic ? QStringLiteral("lastFirstSort") : QStringLiteral("lastFirstNoPhoneticSort");
}

QString firstCharacter(const QString& text) {
  const auto ranges = basis::graphemeRanges(text);
  if (ranges.empty()) return QString();
  return text.mid(ranges.front().location, ranges.front().length);
}

bool containsLetter(const QString& text) {
  for (char32_t scalar : QStringView(text).toUcs4())
    if (QChar::isLetter(scalar)) return true;
  return false;
}

// Steps shared by the token and the title: trimmed, its first character, kana folded
// for Japanese. Empty when the text has no character.
QString leadingCharacter(const QString& text, const basis::Locale& locale) {
  const QString character = firstCharacter(text.trimmed());
  if (character.isEmpty() || !isJapaneseLanguage(locale)) return character;
  return japaneseKanaFoldingMap().value(character, character);
}

// The first character of the upper-cased text when it holds a letter, "#" otherwise.
QString letterOrNone(const QString& upperCased) {
  const QString character = firstCharacter(upperCased);
  return !character.isEmpty() && containsLetter(character) ? character : kNoLetterSectionToken;
}

QString candidateTitle(const QString& text, const basis::Locale& locale) {
  const QString character = leadingCharacter(text, locale);
  if (character.isEmpty()) return kNoLetterSectionToken;
  const QString composed =
      basis::normalized(basis::folded(character, basis::FoldWidth, locale.identifier()),
                        basis::NormalizationForm::NFC);
  return letterOrNone(basis::toUpper(composed, locale.identifier()));
}

bool exemplarSetContainsAny(const basis::Locale& locale, const QString& title) {
  const QByteArray localeId = locale.identifier().toUtf8();
  UErrorCode status = U_ZERO_ERROR;
  ULocaleData* data = ulocdata_open(localeId.constData(), &status);
  if (U_FAILURE(status) || !data) return false;
  const std::unique_ptr<ULocaleData, decltype(&ulocdata_close)> dataGuard(data, ulocdata_close);
  USet* set =
      ulocdata_getExemplarSet(data, nullptr, USET_ADD_CASE_MAPPINGS, ULOCDATA_ES_STANDARD, &status);
  if (U_FAILURE(status) || !set) return false;
  const std::unique_ptr<USet, decltype(&uset_close)> setGuard(set, uset_close);
  for (char32_t scalar : QStringView(title).toUcs4())
    if (uset_contains(set, static_cast<UChar32>(scalar))) return true;
  return false;
}

QString primarySortString(const basis::KeyValueCoding& row, ContactColumnSortChoice choice,
                          bool phonetic) {
  QString key;
  switch (choice) {
    case ContactColumnSortChoice::byLastName:
      key = lastFirstKey(phonetic);
      break;
    case ContactColumnSortChoice::byFirstName:
      key = firstLastKey(phonetic);
      break;
    case ContactColumnSortChoice::byCompany:
      key = QStringLiteral("companySort");
      break;
    case ContactColumnSortChoice::byAddressBook:
    case ContactColumnSortChoice::byTag:
      return kNoLetterSectionToken;
  }
  const basis::KeyValue value = row.valueForKey(key);
  const basis::Value* plain = value.valueIf();
  const QString* text = plain ? plain->stringIf() : nullptr;
  return text ? *text : QString();
}

} // namespace

ContactColumnSortChoice sortChoiceFromRawValue(std::uint64_t rawValue) {
  return rawValue >= 1 && rawValue <= 4 ? static_cast<ContactColumnSortChoice>(rawValue)
                                        : ContactColumnSortChoice::byLastName;
}

QList<predicate::SortDescriptor> sortDescriptors(ContactColumnSortChoice choice,
                                                 bool usePhoneticNamesForSorting) {
  const QString retained = QStringLiteral("retainedSort");
  const QString container = QStringLiteral("containerSort");
  const QString modTime = QStringLiteral("modTimeSort");
  const QString lastFirst = lastFirstKey(usePhoneticNamesForSorting);
  QStringList keys;
  switch (choice) {
    case ContactColumnSortChoice::byLastName:
      keys = {retained, lastFirst, container, modTime};
      break;
    case ContactColumnSortChoice::byFirstName:
      keys = {retained, firstLastKey(usePhoneticNamesForSorting), container, modTime};
      break;
    case ContactColumnSortChoice::byCompany:
      keys = {retained, QStringLiteral("companySort"), lastFirst, container, modTime};
      break;
    case ContactColumnSortChoice::byAddressBook:
      keys = {retained, container, lastFirst, modTime};
      break;
    case ContactColumnSortChoice::byTag:
      keys = {retained, QStringLiteral("tagSort"), lastFirst, container, modTime};
      break;
  }
  QList<predicate::SortDescriptor> descriptors;
  for (const QString& key : keys)
    descriptors.append(predicate::SortDescriptor(key, true,
                                                 standardComparedKeys().contains(key)
                                                     ? QStringLiteral("localizedStandardCompare:")
                                                     : QString()));
  return descriptors;
}

ContactColumnSectionPresentation sectionPresentation(const basis::KeyValueCoding& row,
                                                     ContactColumnSortChoice choice,
                                                     bool usePhoneticNamesForSorting) {
  return sectionPresentationForPrimarySortString(
      primarySortString(row, choice, usePhoneticNamesForSorting), basis::Locale::current());
}

QString sectionHeaderToken(const basis::KeyValueCoding& row, ContactColumnSortChoice choice,
                           bool usePhoneticNamesForSorting) {
  return sectionPresentation(row, choice, usePhoneticNamesForSorting).groupingToken();
}

QString visibleSectionHeaderTitle(const basis::KeyValueCoding& row, ContactColumnSortChoice choice,
                                  bool usePhoneticNamesForSorting) {
  return sectionPresentation(row, choice, usePhoneticNamesForSorting).visibleTitle();
}

QString sectionHeaderTokenForPrimarySortString(const QString& text, const basis::Locale& locale) {
  const QString character = leadingCharacter(text, locale);
  if (character.isEmpty()) return kNoLetterSectionToken;
  const basis::FoldOptions options =
      usesSwedishCollation(locale) ? basis::FoldWidth : basis::FoldWidth | basis::FoldDiacritics;
  const QString letter = letterOrNone(
      basis::toUpper(basis::folded(character, options, locale.identifier()), locale.identifier()));
  return letter == kNoLetterSectionToken ? letter : latinSectionBucketForHeaderToken(letter);
}

ContactColumnSectionPresentation sectionPresentationForPrimarySortString(
    const QString& text, const basis::Locale& locale) {
  const QString token = sectionHeaderTokenForPrimarySortString(text, locale);
  if (token == kNoLetterSectionToken) return {token, token};
  const QString title = candidateTitle(text, locale);
  const bool accepted =
      title != kNoLetterSectionToken && title != token && exemplarSetContainsAny(locale, title);
  return {token, accepted ? title : token};
}

QString visibleSectionHeaderTitleForPrimarySortString(const QString& text,
                                                      const basis::Locale& locale) {
  return sectionPresentationForPrimarySortString(text, locale).visibleTitle();
}

namespace {
bool isSingleLatinCapitalOrLonger(const QString& token) {
  return token.size() != 1 || (token[0] >= QLatin1Char('A') && token[0] <= QLatin1Char('Z'));
}
} // namespace

QString latinSectionBucketForHeaderToken(const QString& token) {
  if (isSingleLatinCapitalOrLonger(token)) return token;
  const basis::Collator collator = basis::Collator::standard(basis::Locale::current().identifier());
  const QString* previous = nullptr;
  for (const QString& letter : latinCapitals()) {
    const int order = collator.compare(token, letter);
    if (order == 0) return letter;
    if (order < 0) {
      if (!previous) return token;
      return collator.compare(token, *previous) > 0 ? *previous : token;
    }
    previous = &letter;
  }
  return token;
}

QString latinSectionBucketForHeaderToken(const QString& token, const QStringList& sortedHeaders) {
  if (isSingleLatinCapitalOrLonger(token)) return token;
  const qsizetype index = sortedHeaders.indexOf(token);
  if (index <= 0 || index >= sortedHeaders.size() - 1) return token;
  const QString& before = sortedHeaders[index - 1];
  const QString& after = sortedHeaders[index + 1];
  if (before.size() != 1 || after.size() != 1) return token;
  const char16_t previousUnit = before[0].unicode();
  if (previousUnit >= u'A' && previousUnit <= u'Z' && after[0].unicode() == previousUnit + 1)
    return before;
  return token;
}

} // namespace zentact::ContactColumnSortCollation

#include "Fundex/String/StringLanguage.h"

#include "Fundex/String/Characters.h"

#include "basis/core/Error.h"
#include "basis/text/CaseMapping.h"
#include "basis/text/CharacterSet.h"
#include "basis/text/Graphemes.h"
#include "basis/text/Normalization.h"
#include "basis/text/Regex.h"
#include "basis/text/Transliteration.h"

#include <cld2/public/compact_lang_det.h>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <QHash>

#include <memory>

namespace zentact::strings {
namespace {

using basis::CharacterSet;

struct UTextCloser {
  void operator()(UText* text) const { utext_close(text); }
};

// Calls visit(range, ruleStatus) for each segment of an ICU break iterator over the text.
template <typename Visit>
void forEachBreakSegment(QStringView text,
                         icu::BreakIterator* (*make)(const icu::Locale&, UErrorCode&),
                         Visit&& visit) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> breaks(make(icu::Locale::getRoot(), status));
  std::unique_ptr<UText, UTextCloser> utext(utext_openUChars(
      nullptr, reinterpret_cast<const UChar*>(text.utf16()), text.size(), &status));
  if (U_FAILURE(status)) throw basis::Exception(QStringLiteral("ICU break iterator unavailable"));
  breaks->setText(utext.get(), status);
  int32_t start = breaks->first();
  for (int32_t end = breaks->next(); end != icu::BreakIterator::DONE;
       start = end, end = breaks->next()) {
    if (!visit(basis::TextRange{start, end - start}, breaks->getRuleStatus())) return;
  }
}

bool allIn(QStringView text, const CharacterSet& set) {
  return !basis::findFirstNotOf(text, set).isFound();
}

QString userLanguage(const basis::Locale& locale) {
  const QString code = locale.languageCode();
  return code.isEmpty() ? QStringLiteral("en") : code;
}

// The language code CLD2 gives the text, or "und".
QString detectedLanguage(QStringView text) {
  const QByteArray utf8 = text.toUtf8();
  bool reliable = false;
  const CLD2::Language language =
      CLD2::DetectLanguage(utf8.constData(), static_cast<int>(utf8.size()), true, &reliable);
  if (language == CLD2::UNKNOWN_LANGUAGE) return QStringLiteral("und");
  return QString::fromLatin1(CLD2::LanguageCode(language));
}

QString firstSentence(QStringView text) {
  QString sentence;
  forEachBreakSegment(text, &icu::BreakIterator::createSentenceInstance,
                      [&](basis::TextRange range, int32_t) {
                        sentence = text.mid(range.location, range.length).toString();
                        return false;
                      });
  return sentence;
}

const CharacterSet& wordSeparators() {
  static const CharacterSet set =
      CharacterSet::whitespaceAndNewlines().united(CharacterSet::punctuation());
  return set;
}

} // namespace

QString stripAllDiacritics(QStringView text) {
  return basis::strippingMarks(text);
}

QString stripKnownDiacriticsOnly(QStringView text) {
  static const char16_t kMarks[] = {0x064E, 0x0650, 0x0651, 0x0652, 0x064F, 0x064C, 0x064B, 0x064D};
  QString out;
  for (const QStringView character : detail::characterViews(text)) {
    const bool isMark =
        character.size() == 1 &&
        std::find(std::begin(kMarks), std::end(kMarks), character[0].unicode()) != std::end(kMarks);
    if (!isMark) out += character;
  }
  return out;
}

QString latinized(QStringView text, const basis::Locale& locale) {
  return basis::folded(text, basis::FoldDiacritics, locale.identifier());
}

QString& latinize(QString& text, const basis::Locale& locale) {
  text = latinized(text, locale);
  return text;
}

QString toSlug(QStringView text, const basis::Locale& locale) {
  QString folded = latinized(basis::toLower(text), locale);
  folded.replace(u' ', u'-');
  QString kept;
  for (const QStringView character : detail::characterViews(folded)) {
    if (character == u"-" || character == u"&" ||
        basis::findFirstOf(character, CharacterSet::alphanumerics()).isFound()) {
      kept += character;
    }
  }
  while (kept.endsWith(u'-')) kept.chop(1);
  while (kept.startsWith(u'-')) kept.remove(0, 1);
  kept.replace(QStringLiteral("--"), QStringLiteral("-"));
  return kept;
}

bool isArabic(QStringView text) {
  static const basis::Regex arabic(QStringLiteral("\\p{Arabic}"));
  return arabic.hasMatch(text);
}

QString prominentLanguage(QStringView text, const basis::Locale& locale) {
  const QString user = userLanguage(locale);
  if (text.isEmpty()) return user;
  QString tag = detectedLanguage(firstSentence(text));
  if (tag == u"und") tag = isArabic(text) ? QStringLiteral("ar") : user;
  if ((tag.startsWith(u"fa") || tag.startsWith(u"ur")) && tag != user) tag = QStringLiteral("ar");
  if (user.startsWith(u"ar") && tag.startsWith(u"it")) tag = QStringLiteral("en");
  if (tag.startsWith(u"ar") || tag.startsWith(u"en")) return tag;
  return user.startsWith(u"en") ? user : tag;
}

std::optional<QString> dominantLanguage(QStringView text) {
  const QString language = detectedLanguage(text);
  if (language == u"und") return std::nullopt;
  return language;
}

bool isProminentLanguage(QStringView text, QStringView code, const basis::Locale& locale) {
  return !text.isEmpty() && prominentLanguage(text, locale).startsWith(code);
}

QStringList tokenizeIntoWords(QStringView text, bool omittingPunctuation) {
  QStringList tokens;
  forEachBreakSegment(text, &icu::BreakIterator::createWordInstance,
                      [&](basis::TextRange range, int32_t status) {
                        const QStringView token = text.mid(range.location, range.length);
                        const bool isSpace = allIn(token, CharacterSet::whitespaceAndNewlines());
                        const bool isPunctuation = !isSpace && status < UBRK_WORD_NONE_LIMIT;
                        if (!isSpace && !(omittingPunctuation && isPunctuation))
                          tokens.append(token.toString());
                        return true;
                      });
  return tokens;
}

std::pair<QStringList, QStringList> tokenizeIntoHumanNames(QStringView text) {
  if (basis::graphemeCount(text) > 6 && !text.contains(u' '))
    return {QStringList(), QStringList{text.toString()}};
  throw basis::Exception(
      QStringLiteral("Telling names from other words needs a name tagger, which is not "
                     "available on this platform."));
}

QStringList words(QStringView text) {
  QStringList out;
  qsizetype start = 0;
  while (start < text.size()) {
    const basis::TextRange separator = basis::findFirstOf(text, wordSeparators(), start);
    const qsizetype end = separator.isFound() ? separator.location : text.size();
    if (end > start) out.append(text.mid(start, end - start).toString());
    start = separator.isFound() ? separator.end() : text.size();
  }
  return out;
}

qsizetype wordCount(QStringView text) {
  return words(text).size();
}

std::optional<QString> mostCommonCharacter(QStringView text) {
  QString rest = text.toString();
  rest.remove(u' ');
  rest.remove(u'\n');
  QHash<QString, int> counts;
  std::optional<QString> best;
  int bestCount = 0;
  for (const QStringView character : detail::characterViews(rest)) {
    const QString key = basis::normalized(character, basis::NormalizationForm::NFC);
    const int count = ++counts[key];
    if (count > bestCount) {
      bestCount = count;
      best = character.toString();
    }
  }
  return best;
}

} // namespace zentact::strings

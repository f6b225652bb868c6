#include "Parsella/Result/ParsedName.h"

#include "Parsella/Result/DisplayFormatter.h"
#include "Parsella/Text/TextTools.h"

#include "basis/text/CaseMapping.h"
#include "basis/text/CharacterSet.h"

namespace zentact {

std::optional<NameOrder> nameOrderFromRawValue(qint64 rawValue) {
  if (rawValue < 0 || rawValue > 2) return std::nullopt;
  return static_cast<NameOrder>(rawValue);
}

namespace {

std::optional<QString> cleanedNamePart(const std::optional<QString>& part) {
  if (!part) return std::nullopt;
  return ParsedName::normalizedNamePart(basis::trimmed(*part, basis::CharacterSet::punctuation()));
}

std::optional<QString> cleanedTitle(const std::optional<QString>& title) {
  if (!title) return std::nullopt;
  return ParsedName::normalizedNamePart(*title);
}

QString joinedPresent(std::initializer_list<const std::optional<QString>*> parts) {
  QStringList present;
  for (const auto* p : parts)
    if (*p) present.append(**p);
  return present.join(u' ');
}

} // namespace

ParsedName::ParsedName(Part jobTitle, Part prefix, Part firstName, Part middleName, Part lastName,
                       Part suffix)
    : jobTitle_(cleanedTitle(jobTitle)),
      prefix_(std::move(prefix)),
      firstName_(cleanedNamePart(firstName)),
      middleName_(cleanedNamePart(middleName)),
      lastName_(cleanedNamePart(lastName)),
      suffix_(std::move(suffix)) {}

const QStringList& ParsedName::uppercaseNameTokens() {
  static const QStringList tokens = {
      QStringLiteral("II"),  QStringLiteral("III"), QStringLiteral("IV"),   QStringLiteral("V"),
      QStringLiteral("VI"),  QStringLiteral("VII"), QStringLiteral("VIII"), QStringLiteral("IX"),
      QStringLiteral("X"),   QStringLiteral("JR"),  QStringLiteral("SR"),   QStringLiteral("PHD"),
      QStringLiteral("MD"),  QStringLiteral("JD"),  QStringLiteral("MBA"),  QStringLiteral("CPA"),
      QStringLiteral("ESQ"), QStringLiteral("LLD"), QStringLiteral("DDS")};
  return tokens;
}

QString ParsedName::normalizedNamePart(const QString& part) {
  const QString trimmedPart = text::trimmedWhitespaceAndNewlines(part);
  const QString upper = basis::toUpper(trimmedPart);
  if (uppercaseNameTokens().contains(upper)) return upper;

  bool anyLetter = false;
  bool allUpper = true;
  text::forEachCharacter(part, [&](QStringView character) {
    if (!text::isLetterCharacter(character)) return true;
    anyLetter = true;
    if (!text::isUppercaseCharacter(character)) {
      allUpper = false;
      return false;
    }
    return true;
  });
  if (!anyLetter || !allUpper) return part;

  const QString lower = basis::toLower(part);
  QStringList words;
  for (const QString& piece : lower.split(u' ', Qt::SkipEmptyParts))
    words.append(text::capitalizedFirstCharacter(piece));
  return words.join(u' ');
}

QStringList ParsedName::components() const {
  QStringList out;
  for (const Part* p : {&jobTitle_, &prefix_, &firstName_, &middleName_, &lastName_, &suffix_})
    if (*p) out.append(**p);
  return out;
}

QString ParsedName::localizedString(NameOrder order, bool forceStandardFormatter) const {
  if (!forceStandardFormatter) {
    display::NameParts parts;
    parts.prefix = prefix_.value_or(QString());
    parts.middle = middleName_.value_or(QString());
    parts.suffix = suffix_.value_or(QString());
    const bool swapped = order == NameOrder::lastFirst;
    parts.given = (swapped ? lastName_ : firstName_).value_or(QString());
    parts.family = (swapped ? firstName_ : lastName_).value_or(QString());
    if (auto formatted = display::fullName(parts)) return *formatted;
  }
  if (order == NameOrder::lastFirst && lastName_) {
    const QString head = joinedPresent({&jobTitle_, &prefix_, &lastName_});
    const QString tail = joinedPresent({&middleName_, &firstName_});
    QStringList pieces;
    for (const QString& piece : {head, tail})
      if (!piece.isEmpty()) pieces.append(piece);
    if (suffix_ && !suffix_->isEmpty()) pieces.append(*suffix_);
    const QString joined = pieces.join(u' ');
    if (!joined.isEmpty()) return joined;
  }
  return joinedPresent({&jobTitle_, &prefix_, &firstName_, &middleName_, &lastName_, &suffix_});
}

double ParsedName::completenessScore() const {
  int score = 0;
  if (jobTitle_) score += 1;
  if (prefix_) score += 1;
  if (firstName_) score += 2;
  if (middleName_) score += 1;
  if (lastName_) score += 2;
  if (suffix_) score += 1;
  return score / 8.0;
}

ParsedName ParsedName::withJobTitle(const Part& jobTitle) const {
  if (jobTitle == jobTitle_) return *this;
  return ParsedName(jobTitle, prefix_, firstName_, middleName_, lastName_, suffix_);
}

ParsedName ParsedName::withPrefix(const Part& prefix) const {
  if (prefix == prefix_) return *this;
  return ParsedName(jobTitle_, prefix, firstName_, middleName_, lastName_, suffix_);
}

ParsedName ParsedName::withSuffix(const Part& suffix) const {
  if (suffix == suffix_) return *this;
  return ParsedName(jobTitle_, prefix_, firstName_, middleName_, lastName_, suffix);
}

} // namespace zentact

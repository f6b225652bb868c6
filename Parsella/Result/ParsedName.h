#pragma once
// ParsedName: the parts of a person's name that a parse found, with the job title that
// stands beside the name. An immutable value; any thread.
//
// The initialiser cleans the parts on the way in (ParsedName::normalizedNamePart), so
// every detector that builds a name through it gets the same capitalisation: text
// written all in capitals is re-cased, anything else is kept as typed. None means the
// part was not found; an empty text is a possible stored value.

#include "Parsella/Result/NameOrder.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zentact {

class ParsedName {
public:
  using Part = std::optional<QString>;

  ParsedName() = default;
  ParsedName(Part jobTitle, Part prefix, Part firstName, Part middleName, Part lastName,
             Part suffix);

  const Part& jobTitle() const { return jobTitle_; }
  const Part& prefix() const { return prefix_; }
  const Part& firstName() const { return firstName_; }
  const Part& middleName() const { return middleName_; }
  const Part& lastName() const { return lastName_; }
  const Part& suffix() const { return suffix_; }

  // The parts that are present (empty texts included), job title first, suffix last.
  QStringList components() const;

  // The display form: the library's contact-name formatter unless forced, else (or when
  // the formatter has nothing to show) the parts joined with spaces, job title included.
  QString localizedString(NameOrder order, bool forceStandardFormatter) const;

  // 0 to 1: the weights of the present parts (job title 1, prefix 1, first name 2, middle
  // name 1, last name 2, suffix 1) over 8.
  double completenessScore() const;

  // A copy with one part replaced; the copy is this name itself when the value is unchanged,
  // otherwise it is rebuilt through the initialiser.
  ParsedName withJobTitle(const Part& jobTitle) const;
  ParsedName withPrefix(const Part& prefix) const;
  ParsedName withSuffix(const Part& suffix) const;

  // One part cleaned: trimmed; a whole part that is one of uppercaseNameTokens() upper-
  // cased; a part whose letters are all capitals re-cased to title case; anything else
  // returned as given.
  static QString normalizedNamePart(const QString& part);
  // The 19 tokens a name part keeps in capitals ("II" ... "DDS").
  static const QStringList& uppercaseNameTokens();

private:
  Part jobTitle_;
  Part prefix_;
  Part firstName_;
  Part middleName_;
  Part lastName_;
  Part suffix_;
};

} // namespace zentact

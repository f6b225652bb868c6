#pragma once
// How the contact lists are ordered and grouped into lettered sections: the sort
// descriptors of a sort choice, and a row's section (the token that groups rows and the
// title its header shows).
//
// A section token is the row's first letter, upper-cased and folded (width and, except
// under a Swedish collation, accents); "#" stands for the absence of a letter. Letters the
// current collation sorts among "A" to "Z" join the Latin capital just before them. The
// title keeps the letter's accent when the locale's exemplar characters hold it.
//
// Stateless; the tables are made once, thread-safely. Any thread.

#include "basis/kvc/KeyValueCoding.h"
#include "basis/time/Locale.h"
#include "predicate/SortDescriptor.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace zentact {

// The raw value is what the preferences store.
enum class ContactColumnSortChoice : std::uint64_t {
  byLastName = 0,
  byFirstName = 1,
  byCompany = 2,
  byAddressBook = 3,
  byTag = 4,
};

class ContactColumnSectionPresentation {
public:
  ContactColumnSectionPresentation(QString groupingToken, QString visibleTitle)
      : groupingToken_(std::move(groupingToken)), visibleTitle_(std::move(visibleTitle)) {}
  const QString& groupingToken() const { return groupingToken_; }
  const QString& visibleTitle() const { return visibleTitle_; }

private:
  QString groupingToken_;
  QString visibleTitle_;
};

inline const QString kNoLetterSectionToken = QStringLiteral("#");

namespace ContactColumnSortCollation {

// Unknown raw values give byLastName.
ContactColumnSortChoice sortChoiceFromRawValue(std::uint64_t rawValue);
QList<predicate::SortDescriptor> sortDescriptors(ContactColumnSortChoice choice,
                                                 bool usePhoneticNamesForSorting);

// Rows are read by their sort keys ("lastFirstSort", "companySort", ...), in the user's
// current locale.
ContactColumnSectionPresentation sectionPresentation(const basis::KeyValueCoding& row,
                                                     ContactColumnSortChoice choice,
                                                     bool usePhoneticNamesForSorting);
QString sectionHeaderToken(const basis::KeyValueCoding& row, ContactColumnSortChoice choice,
                           bool usePhoneticNamesForSorting);
QString visibleSectionHeaderTitle(const basis::KeyValueCoding& row, ContactColumnSortChoice choice,
                                  bool usePhoneticNamesForSorting);

ContactColumnSectionPresentation sectionPresentationForPrimarySortString(
    const QString& text, const basis::Locale& locale);
QString sectionHeaderTokenForPrimarySortString(const QString& text, const basis::Locale& locale);
QString visibleSectionHeaderTitleForPrimarySortString(const QString& text,
                                                      const basis::Locale& locale);

// The token, or the Latin capital whose section it joins (current locale's collation).
QString latinSectionBucketForHeaderToken(const QString& token);
// The token, or the header before it when it sits between two consecutive capitals.
QString latinSectionBucketForHeaderToken(const QString& token, const QStringList& sortedHeaders);

} // namespace ContactColumnSortCollation

} // namespace zentact

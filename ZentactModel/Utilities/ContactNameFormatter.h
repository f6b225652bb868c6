#pragma once
// The names under which a card is shown: its display name, its person name without the
// organization, and its abbreviation (the one or two letters of a placeholder picture).
// The parts come from a card, from a dictionary of card attributes or from a plain name.
//
// Formatting changes the formatter: one whose order is "not set" adopts the default order
// of its first formatting call, and one whose last name contains Japanese text switches to
// last-name-first; both stick. One thread at a time; the card form reads the card on its
// context's queue and waits, so it may be made on any thread.
//
// Letters are whole characters (code points): a picture's initials never hold half of a
// surrogate pair.

#include "ZentactModel/Entities/CardServices.h"
#include "ZentactModel/Entities/ContactMO.h"
#include "basis/values/Value.h"

#include <QString>

#include <memory>
#include <optional>

namespace zentact {

class ContactNameFormatter {
public:
  // Read over the card and its linked cards when merged.
  ContactNameFormatter(ContactMO& contact, bool merged);
  // Keys are the card's attribute names; only text values count for the name parts.
  explicit ContactNameFormatter(const basis::Value::Dictionary& attributes);
  // "Mary Ann van Dyke": first, middle, the rest as last name; one word is the title.
  explicit ContactNameFormatter(const QString& name);

  // Possibly empty.
  QString formattedName(bool asIndividualOnly, NameOrderType defaultOrder);
  // None when empty; leaves the formatter unchanged.
  std::optional<QString> personName(NameOrderType defaultOrder) const;
  // Possibly empty or none.
  std::optional<QString> abbreviation(bool asIndividualOnly, NameOrderType defaultOrder);

  // The first letter or digit; else the first character upper-cased without punctuation;
  // none when there is neither.
  static std::optional<QString> firstLetterOfString(const std::optional<QString>& text);
  // The first two characters, upper-cased; empty for none.
  static QString firstTwoLettersOfString(const std::optional<QString>& text);

  std::optional<QString> title, companyName, prefix, suffix, firstName, middleName, lastName,
      nickName, email;

private:
  void adoptOrder(NameOrderType defaultOrder);
  QString namePartsInOrder(NameOrderType order) const;
  std::uint64_t type_ = 0;
  NameOrderType order_ = NameOrderType::byDefault;
};

// The card services' name formatter, backed by ContactNameFormatter.
class DefaultContactNameProvider : public ContactNameProvider {
public:
  std::optional<QString> formattedName(ContactMO& card, bool merged, bool asIndividualOnly,
                                       NameOrderType defaultOrder) override;
  std::optional<QString> formattedName(const QString& name, bool asIndividualOnly,
                                       NameOrderType defaultOrder) override;
};

} // namespace zentact

#pragma once
// What the card operations ask of subsystems built above them: the name formatter of
// the edit subsystem, the data source's title search and the application's display
// delegate. The application installs them at launch; tests install fakes.
//
// The name formatter and the title search have no sensible stand-in: an operation that
// needs one while none is installed throws RecordServiceMissing. The display delegate is optional by design: without it, the
// address, label and time-zone answers take their fallbacks.
//
// Threads: install before the first card operation; calls arrive on the queue of the
// card's context.

#include "RecordServices.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace zentact {

class ContactMO;
class Field;
enum class NameOrderType : std::uint64_t;

class ContactNameProvider {
public:
  virtual ~ContactNameProvider() = default;
  // The card's display name (merged over its linked cards when asked), or none.
  virtual std::optional<QString> formattedName(ContactMO& card, bool merged, bool asIndividualOnly,
                                               NameOrderType defaultOrder) = 0;
  // A plain name text formatted as a name, or none.
  virtual std::optional<QString> formattedName(const QString& name, bool asIndividualOnly,
                                               NameOrderType defaultOrder) = 0;
};

// The cards whose title matches a text (the data source's title-only search).
class CardTitleSearch {
public:
  virtual ~CardTitleSearch() = default;
  virtual QList<std::shared_ptr<ContactMO>> contactsMatchingTitle(
      const QString& text, const store::ManagedObjectContextPtr& context) = 0;
};

// The application's display answers; every method may answer none.
class CardDisplayDelegate {
public:
  virtual ~CardDisplayDelegate() = default;
  virtual std::optional<QString> displayStringForAddress(const basis::Value::Dictionary& address,
                                                         const QString& lineSeparator) = 0;
  virtual std::optional<QString> labelForField(const Field& field) = 0;
  virtual std::optional<QString> timeZoneNameFromRawPhone(const QString& rawPhone) = 0;
};

struct CardServices {
  std::shared_ptr<ContactNameProvider> names;
  std::shared_ptr<CardTitleSearch> titleSearch;
  std::shared_ptr<CardDisplayDelegate> display;
};

void installCardServices(CardServices services);
const CardServices& cardServices();
// The installed services; each throws RecordServiceMissing when none is installed.
ContactNameProvider& contactNameProvider();
CardTitleSearch& cardTitleSearch();

} // namespace zentact

// Values a card gives for display.

#include "BookMO.h"
#include "CardServices.h"
#include "ContactMO.h"
#include "FieldDataMO.h"
#include "RemoteServiceMO.h"
#include "SyncableObjectMO.h"

#include "VantoCore/Phone/QPPhoneFormat.h"
#include "ZentactModel/Preferences/Preferences.h"
#include "ZentactModel/Shared/Utilities/ManagedObjectAttributes.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "basis/bundle/Bundle.h"
#include "basis/text/Regex.h"

#include <QLocale>

namespace zentact {

std::optional<QString> ContactMO::displayCountryCodeMerged(bool merged, bool nilIfMatchesLocale) {
  std::optional<QString> code;
  if (const auto address = preferredFieldOfType(0, merged))
    if (const auto dict = address->fieldDictAsDictionary())
      if (const QString* display = dict->value(QStringLiteral("display")).stringIf())
        code = *display;
  const QString localeCountry = QLocale().name().section(u'_', 1, 1);
  if (!code) code = Preferences::defaultAddressFormat();
  if (!code && !localeCountry.isEmpty()) code = localeCountry;
  if (nilIfMatchesLocale && (!code || *code == localeCountry)) return std::nullopt;
  return code;
}

} // namespace zentact

namespace zentact {

namespace {

// The e-mail address pattern: RFC 5322's, with letters of any script where it allows
// ASCII letters (but for the middle of the domain labels before the last).
const basis::Regex& emailPattern() {
  static const basis::Regex kPattern(QStringLiteral(
      R"re(^(?:[\p{L}0-9!#$%\&'*+/=?\^_`{|}~-]+(?:\.[\p{L}0-9!#$%\&'*+/=?\^_`{|}~-]+)*|"(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21\x23-\x5b\x5d-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])*")@(?:(?:[\p{L}0-9](?:[a-z0-9-]*[\p{L}0-9])?\.)+[\p{L}0-9](?:[\p{L}0-9-]*[\p{L}0-9])?|\[(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?|[\p{L}0-9-]*[\p{L}0-9]:(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21-\x5a\x53-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])+)\])$)re"));
  return kPattern;
}

// Trims, drops empty texts (and repeats when asked), puts the field's label in front.
void appendEntry(QStringList& list, const FieldDataMO& field, const QString& text, bool unique,
                 bool prefixedWithLabel) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty() || (unique && list.contains(trimmed))) return;
  const auto& display = cardServices().display;
  if (prefixedWithLabel && display)
    if (const auto label = display->labelForField(field.field()); label && !label->isEmpty()) {
      list.append(*label + QStringLiteral(": ") + trimmed);
      return;
    }
  list.append(trimmed);
}

} // namespace

void ContactMO::getColor(std::optional<QColor>* color, QFont* font, bool, bool merged) {
  if (color) {
    *color = tagColorMerged(merged);
    if (!*color) {
      const auto mirror = realSyncableInfo();
      const auto book = mirror ? mirror->parentContainer() : nullptr;
      if (book && integerValueForKey(*book, CommonContainerAttribute::localColor()) != 0)
        *color = book->localColorAsColor();
    }
  }
  if (font) *font = Preferences::defaultContactFont().value_or(QFont());
}

QString ContactMO::sourceName() {
  const auto book = parentContainer();
  if (book)
    if (const auto mirror = book->realSyncableInfo())
      if (const auto account = mirror->ownedBy()) {
        const auto context = book->managedObjectContext() ? contextOf(*book) : contextOf(*this);
        return account->nameForService(context);
      }
  QString name = basis::Bundle::main().localizedString(QStringLiteral("On My Mac"));
  // An untitled book's effective title is the "Untitled" placeholder, which names nothing.
  const auto named = [](const std::optional<QString>& t) { return t && !t->isEmpty(); };
  if (book && (named(book->localTitleStr()) || named(book->titleStr())))
    name += QStringLiteral(" - ") + book->effectiveTitleWhileSyncing(false);
  return name;
}

NameOrderType ContactMO::nameOrderMerged(bool merged) {
  const long long order = anyIntegerValueForKey(ContactAttribute::nameOrder(), merged);
  return order > 0 ? static_cast<NameOrderType>(order) : Preferences::defaultNameOrder();
}

std::optional<QString> ContactMO::timeZoneNameMerged(bool merged) {
  if (const auto zone = preferredFieldOfType(20, merged); zone && zone->fieldString())
    return zone->fieldString();
  const auto& display = cardServices().display;
  if (!display) return std::nullopt;
  const auto country = displayCountryCodeMerged(merged);
  QList<FieldPtr> phones;
  if (const auto preferred = preferredFieldOfType(18, merged)) phones.append(preferred);
  phones.append(fieldsOfType(18, merged));
  for (const auto& phone : phones)
    if (const auto raw = phone->rawPhoneFromPhoneFieldWithCountryCode(country, true))
      if (auto name = display->timeZoneNameFromRawPhone(*raw)) return name;
  return std::nullopt;
}

QStringList ContactMO::addressesOfContactMerged(bool merged, bool prefixedWithLabel) {
  QStringList list;
  const auto& display = cardServices().display;
  for (const auto& field : fieldsOfType(0, merged)) {
    const auto dict = field->fieldDictAsDictionary();
    const auto text = display && dict
                          ? display->displayStringForAddress(*dict, QStringLiteral("\n"))
                          : std::nullopt;
    appendEntry(list, *field, text.value_or(QString()), true, prefixedWithLabel);
  }
  return list;
}

QStringList ContactMO::urlsForContactMerged(bool merged, bool prefixedWithLabel) {
  QStringList list;
  for (const auto& field : fieldsOfType(21, merged))
    appendEntry(list, *field, field->fieldString().value_or(QString()), true, prefixedWithLabel);
  return list;
}

QStringList ContactMO::emailAddressesForContactMerged(bool merged, bool prefixedWithLabel) {
  QStringList list;
  QStringList invalid;
  for (const auto& field : fieldsOfType(4, merged)) {
    const QString text = field->fieldString().value_or(QString()).toLower().trimmed();
    if (text.isEmpty()) continue;
    if (!emailPattern().hasMatch(text)) {
      if (!invalid.contains(text)) invalid.append(text);
      continue;
    }
    appendEntry(list, *field, text, true, prefixedWithLabel);
  }
  if (!invalid.isEmpty())
    logDetailed([&] {
      return QStringLiteral("Following emails were invalid for contact: ") +
             titleStr().value_or(QString()) + QStringLiteral(" => {(") +
             invalid.join(QStringLiteral(", ")) + QStringLiteral(")}");
    });
  return list;
}

QStringList ContactMO::chatAddressesForContactMerged(bool merged) {
  QStringList list;
  const auto add = [&](const std::optional<QString>& text) {
    if (text && !list.contains(*text)) list.append(*text);
  };
  for (const auto& field : fieldsOfType(4, merged)) add(field->fieldString());
  for (const auto& field : fieldsOfType(7, merged)) add(field->userNameFromIMField());
  const auto country = displayCountryCodeMerged(merged);
  for (const auto& field : fieldsOfType(18, merged)) {
    const auto raw = field->rawPhoneFromPhoneFieldWithCountryCode(country, true);
    add(raw);
    if (!raw || !raw->startsWith(u'0')) continue;
    QPPhoneFormat& rules = QPPhoneFormat::instance();
    const auto callingCode =
        country ? rules.callingCodeForCountryCode(country->toLower()) : rules.defaultCallingCode();
    if (callingCode) add(*callingCode + raw->mid(1));
  }
  return list;
}

QStringList ContactMO::phoneNumbersOfContactFormattedForDialing(bool formatted, bool merged,
                                                                bool prefixedWithLabel) {
  QStringList list;
  const auto country = displayCountryCodeMerged(merged);
  const auto style = static_cast<std::uint64_t>(Preferences::phoneDisplayFormatStyle());
  for (const auto& field : fieldsOfType(18, merged)) {
    const auto text = formatted ? field->displayStringForPhoneFieldWithCountryCode(country, style)
                                : field->comparisonStringForPhoneField();
    appendEntry(list, *field, text.value_or(QString()), false, prefixedWithLabel);
  }
  return list;
}

QString ContactMO::formattedNameWithDefaultOrder(NameOrderType order, bool showAsPerson,
                                                 bool merged) {
  return contactNameProvider()
      .formattedName(*this, merged, showAsPerson, order)
      .value_or(QString());
}

} // namespace zentact

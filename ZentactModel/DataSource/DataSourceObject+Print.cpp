#include "DataSource.h"
#include "DataSourceController.h"
#include "DataSourceObject.h"

#include "ZentactModel/Entities/CardServices.h"
#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/ExtraDataMO.h"
#include "ZentactModel/Entities/FieldDataMO.h"
#include "ZentactModel/Shared/Utilities/StringLists.h"

#include "basis/time/Locale.h"

#include <QUrl>

namespace zentact {

namespace {

const QString kDisplayKey = QStringLiteral("display");
const QString kCountryKey = QStringLiteral("country");
constexpr std::uint64_t kWorkModifier = 4096;
constexpr std::uint64_t kHomeModifier = 8192;
constexpr std::uint64_t kOtherModifier = 16384;

std::optional<QString> nonEmpty(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return std::nullopt;
  return text;
}

std::optional<QString> trimmedNonEmpty(const std::optional<QString>& text) {
  return text ? nonEmpty(text->trimmed()) : std::nullopt;
}

bool sameIgnoringCase(const std::optional<QString>& a, const std::optional<QString>& b) {
  return a && b && a->compare(*b, Qt::CaseInsensitive) == 0;
}

// The code whose layout formats an address: its own, else the user's default format,
// else the country of the current locale.
std::optional<QString> printFormatCode(const basis::Value::Dictionary& address) {
  if (auto own =
          DataSourceObject::normalizedCountryFormatForCode(address.value(kDisplayKey).toString()))
    return own;
  if (auto preferred =
          DataSourceObject::normalizedCountryFormatForCode(DataSource::prefDefaultAddressFormat()))
    return preferred;
  return DataSourceObject::normalizedCountryFormatForCode(basis::Locale::current().regionCode());
}

bool hasStreetCityStateOrZip(const basis::Value::Dictionary& address) {
  for (const char* key : {"city", "street", "state", "zip"})
    if (nonEmpty(address.value(QString::fromLatin1(key)).toString())) return true;
  return false;
}

// Whether `country` names the user's own country in the user's language.
bool isMyCountry(const QString& country) {
  const auto locale = basis::Locale::current();
  const auto region = locale.regionCode();
  const auto mine = region ? locale.localizedStringForRegionCode(*region) : std::nullopt;
  return sameIgnoringCase(mine, country);
}

} // namespace

// The lines of name, nickname, company and department, in the usual order and in the
// order of Japanese addresses (company first).
struct DataSourceObject::NameBlock {
  QString western;
  QString japanese;
};

std::optional<QString> DataSourceObject::normalizedCountryFormatForCode(
    const std::optional<QString>& code) {
  if (!code) return std::nullopt;
  return nonEmpty(code->trimmed().toLower());
}

DataSourceObject::NameBlock DataSourceObject::nameBlockForOptions(long long options) {
  auto card = contact();
  if (!card) return {};
  std::optional<QString> name;
  if (options & PrintOptions::kIncludeName)
    name = nonEmpty(contactNameProvider().formattedName(*card, merged_, true,
                                                        DataSource::prefDefaultNameOrder()));
  std::optional<QString> nickname = trimmedNonEmpty(nicknameString());
  std::optional<QString> company, department;
  if (auto field = preferredField(14, 4095, 0, std::nullopt))
    if (const auto text = field->fieldString()) {
      const auto entries = arrayFromStringList(*text);
      company = trimmedNonEmpty(stringListEntryAtIndex(entries, 0));
      department = trimmedNonEmpty(stringListEntryAtIndex(entries, 1));
    }
  bool nicknameLine = (options & PrintOptions::kIncludeNicknames) && nickname;
  bool companyLine = (options & PrintOptions::kIncludeCompany) && company;
  const bool departmentLine = (options & PrintOptions::kIncludeDepartment) && department;
  if (name) {
    if (sameIgnoringCase(nickname, name)) nicknameLine = false;
    if (sameIgnoringCase(company, name)) companyLine = false;
  } else if (options & PrintOptions::kIncludeName) {
    // A card without a person name is labelled by its nickname, or an organisation by
    // its company, which then is no line of its own.
    if (nickname) {
      name = nickname;
      nicknameLine = false;
    } else if (card->contactTypeInt() == 1 && company) {
      name = company;
      companyLine = false;
    }
  }
  QStringList personLines, companyLines;
  if (name) personLines << *name;
  if (nicknameLine) personLines << *nickname;
  if (companyLine) companyLines << *company;
  if (departmentLine) companyLines << *department;
  const QString newline = QStringLiteral("\n");
  return {(personLines + companyLines).join(newline), (companyLines + personLines).join(newline)};
}

std::optional<QString> DataSourceObject::formatAddress(
    const NameBlock& names, std::optional<basis::Value::Dictionary> given, long long options,
    bool skipIfNoAddress) const {
  basis::Value::Dictionary address = given.value_or(basis::Value::Dictionary{});
  const auto code = printFormatCode(address);
  if (code && code != normalizedCountryFormatForCode(address.value(kDisplayKey).toString()))
    address.insert(kDisplayKey, basis::Value(*code));
  if (address.contains(kCountryKey)) {
    const QString country = address.value(kCountryKey).toString().value_or(QString());
    const bool keep = (options & PrintOptions::kIncludeCountry) &&
                      !((options & PrintOptions::kExcludeMyCountry) && isMyCountry(country));
    if (!keep) address.remove(kCountryKey);
  }
  if (skipIfNoAddress && !hasStreetCityStateOrZip(address)) return std::nullopt;
  const QString& block = code == QLatin1String("jp") ? names.japanese : names.western;
  if (auto text = DataSourceController::shared().displayStringFromName(nonEmpty(block), address,
                                                                       QStringLiteral("\n")))
    return text;
  return block;
}

std::optional<QString> DataSourceObject::printSummaryWithOptions(long long options,
                                                                 PrintAddressChoice choice,
                                                                 bool skipIfNoAddress) {
  const std::uint64_t modifier = choice == PrintAddressChoice::home   ? kHomeModifier
                                 : choice == PrintAddressChoice::work ? kWorkModifier
                                                                      : 0;
  basis::Value::Dictionary address;
  if (auto field = preferredField(0, 0, modifier, std::nullopt))
    address = field->fieldDictAsDictionary().value_or(basis::Value::Dictionary{});
  const QString dash = QStringLiteral("-");
  const QString key =
      QStringLiteral("printSummaryWithOptions:forAddress:skipIfNoAddress:-6-") +
      QString::number(options) + dash + QString::number(static_cast<long long>(choice)) + dash +
      QString::number(skipIfNoAddress ? 1 : 0) + dash + QString::number(merged_ ? 1 : 0) + dash +
      printFormatCode(address).value_or(QStringLiteral("__none__")) + dash +
      QString::number(static_cast<long long>(DataSource::prefDefaultNameOrder()));
  if (auto cached = cachedValueForKey(key); cached && cached->isString()) return cached->toString();
  auto text = formatAddress(nameBlockForOptions(options), address, options, skipIfNoAddress);
  if (text) setCachedValue(basis::Value(*text), key);
  return text;
}

QStringList DataSourceObject::printSummariesWithOptions(
    long long options, const std::optional<QString>& addressSelectionIdentifier,
    bool skipIfNoAddress) {
  QString selection = addressSelectionIdentifier.value_or(QString());
  if (selection.isEmpty()) selection = QStringLiteral("dxt:all");
  if (selection == QLatin1String("dxt:primary")) {
    const auto text =
        printSummaryWithOptions(options, PrintAddressChoice::preferred, skipIfNoAddress);
    return text ? QStringList{*text} : QStringList{};
  }
  const NameBlock names = nameBlockForOptions(options);
  auto card = contact();
  const auto addresses =
      card ? card->fieldsOfType(0, 4095, 0, std::nullopt, merged_) : QList<FieldPtr>{};
  // An address whose custom label names the place stands in for a missing modifier.
  auto byCustomLabel = [&](const QString& word) -> FieldPtr {
    for (const auto& field : addresses)
      if (field->fieldLabel().value_or(QString()).trimmed().toLower() == word) return field;
    return nullptr;
  };
  QList<FieldPtr> chosen;
  if (selection == QLatin1String("dxt:all")) {
    chosen = addresses;
  } else if (selection == QLatin1String("dxt:home") || selection == QLatin1String("dxt:work") ||
             selection == QLatin1String("dxt:other")) {
    const QString word = selection.mid(4);
    const std::uint64_t modifier = word == QLatin1String("home")   ? kHomeModifier
                                   : word == QLatin1String("work") ? kWorkModifier
                                                                   : kOtherModifier;
    auto field = preferredField(0, 0, modifier, std::nullopt);
    chosen << (field ? field : byCustomLabel(word));
  } else if (selection == QLatin1String("dxt:address") || selection == QLatin1String("dxt:none")) {
    FieldPtr plain;
    for (const auto& field : addresses) {
      const bool placed =
          (field->fieldLabelTypeInt() & (kWorkModifier | kHomeModifier | kOtherModifier)) != 0;
      if (!placed && !nonEmpty(field->fieldLabel())) {
        plain = field;
        break;
      }
    }
    chosen << (plain ? plain : byCustomLabel(QStringLiteral("address")));
  } else if (selection.startsWith(QLatin1String("dxt:label:"))) {
    const QString label = QUrl::fromPercentEncoding(selection.mid(10).toUtf8());
    if (!label.isEmpty()) chosen << preferredField(0, 4095, 0, label);
  }
  QStringList out;
  for (const auto& field : chosen) {
    if (!field) continue;
    if (auto text = formatAddress(names, field->fieldDictAsDictionary(), options, skipIfNoAddress))
      out << *text;
  }
  return out;
}

bool DataSourceObject::addressSupportsKey(const QString& key) {
  QStringList codes;
  if (auto card = contact())
    for (const auto& field : card->fieldsOfType(0, 4095, 0, std::nullopt, merged_))
      if (const auto dict = field->fieldDictAsDictionary())
        if (auto code = nonEmpty(dict->value(kDisplayKey).toString())) codes << *code;
  if (codes.isEmpty()) {
    if (auto fallback = nonEmpty(DataSource::prefDefaultAddressFormat()))
      codes << *fallback;
    else if (auto region = basis::Locale::current().regionCode())
      codes << *region;
  }
  auto& controller = DataSourceController::shared();
  for (const auto& code : codes) {
    const auto format = controller.addressFormatDictForCountryCode(code);
    if (!format) continue;
    QString layout = format->value(QStringLiteral("Format")).toString().value_or(QString());
    layout.replace(QLatin1Char('/'), QLatin1Char(' '));
    for (const auto& piece : layout.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      if ((key == QLatin1String("street") && controller.isStreetKey(piece)) ||
          (key == QLatin1String("city") && controller.isCityKey(piece)) ||
          (key == QLatin1String("state") && controller.isStateKey(piece)) ||
          (key == QLatin1String("zip") && controller.isZIPKey(piece)))
        return true;
    }
  }
  return false;
}

QString DataSourceObject::attachmentSummaryForExtra(
    const std::shared_ptr<FileAttachmentExtraMO>& extra) {
  const auto name = extra ? extra->attachmentFileName() : std::nullopt;
  return name ? *name : nilStringThatSortsLast();
}

} // namespace zentact

#pragma once
// DataSourceController: the one place through which rows and data sources ask the
// application for display knowledge (field labels, address layouts, time-zone and
// language names, words for genders) and tell it that a card's sync was delayed. The
// application installs itself as the delegate at launch; until then, and for every
// question the delegate leaves unanswered (the defaults below), the controller gives a
// neutral answer: none, false or an empty map.
//
// Address layouts are the application's: `addressFormatDictForCountryCode` hands out the
// layout of a country (its "Format" entry names the components, separated by "/" and
// spaces), and the four key tests tell which of those names stand for a street, city,
// state or postal code.
//
// Threads: the shared controller is made once, from any thread. The delegate is held
// weakly and may be replaced at any time; each question loads it once.

#include "ZentactModel/Entities/Field.h"

#include "basis/values/Value.h"

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace zentact {

class DataSourceController;

class DataSourceControllerDelegate {
public:
  virtual ~DataSourceControllerDelegate() = default;
  virtual std::optional<QHash<QString, long long>> containerSortOrderDict(DataSourceController&) {
    return std::nullopt;
  }
  virtual std::optional<bool> isAppearanceDark(DataSourceController&) { return std::nullopt; }
  virtual std::optional<QString> displayStringFromName(
      DataSourceController&, const std::optional<QString>& /*name*/,
      const std::optional<basis::Value::Dictionary>& /*address*/, const QString& /*separator*/) {
    return std::nullopt;
  }
  virtual std::optional<QString> displayStringFromAddressFieldDict(
      DataSourceController&, const std::optional<basis::Value::Dictionary>&) {
    return std::nullopt;
  }
  virtual std::optional<QString> labelForField(DataSourceController&, const std::optional<Field>&) {
    return std::nullopt;
  }
  virtual std::optional<QString> stringFromGender(DataSourceController&, std::uint64_t) {
    return std::nullopt;
  }
  virtual std::optional<QString> stringFromRelationshipStatus(DataSourceController&,
                                                              std::uint64_t) {
    return std::nullopt;
  }
  virtual std::optional<QString> displayNameForTimeZoneName(DataSourceController&, const QString&) {
    return std::nullopt;
  }
  virtual std::optional<QString> timeZoneNameFromRawPhone(DataSourceController&, const QString&) {
    return std::nullopt;
  }
  virtual std::optional<QString> displayNameForLanguageCode(DataSourceController&, const QString&) {
    return std::nullopt;
  }
  virtual std::optional<basis::Value::Dictionary> addressFormatDictForCountryCode(
      DataSourceController&, const QString& /*countryCode*/) {
    return std::nullopt;
  }
  virtual std::optional<bool> isStreetKey(DataSourceController&, const QString&) {
    return std::nullopt;
  }
  virtual std::optional<bool> isCityKey(DataSourceController&, const QString&) {
    return std::nullopt;
  }
  virtual std::optional<bool> isStateKey(DataSourceController&, const QString&) {
    return std::nullopt;
  }
  virtual std::optional<bool> isZIPKey(DataSourceController&, const QString&) {
    return std::nullopt;
  }
  virtual void didDelaySyncForContact(DataSourceController&, double /*delay*/) {}
};

class DataSourceController {
public:
  static DataSourceController& shared();

  std::shared_ptr<DataSourceControllerDelegate> delegate() const;
  void setDelegate(std::weak_ptr<DataSourceControllerDelegate> delegate);

  QHash<QString, long long> containerSortOrderDict();
  bool isAppearanceDark();
  std::optional<QString> displayStringFromName(const std::optional<QString>& name,
                                               const std::optional<basis::Value::Dictionary>& a,
                                               const QString& lineSeparator);
  std::optional<QString> displayStringFromAddressFieldDict(
      const std::optional<basis::Value::Dictionary>& address);
  std::optional<QString> labelForField(const std::optional<Field>& field);
  std::optional<QString> stringFromGender(std::uint64_t gender);
  std::optional<QString> stringFromRelationshipStatus(std::uint64_t status);
  std::optional<QString> displayNameForTimeZoneName(const QString& name);
  std::optional<QString> timeZoneNameFromRawPhone(const QString& rawPhone);
  std::optional<QString> displayNameForLanguageCode(const QString& code);
  std::optional<basis::Value::Dictionary> addressFormatDictForCountryCode(const QString& code);
  bool isStreetKey(const QString& key);
  bool isCityKey(const QString& key);
  bool isStateKey(const QString& key);
  bool isZIPKey(const QString& key);
  // -1: the user works on the card; 1 and 0: a great delay with or without its flag.
  void delaySyncForContact(double delay);

private:
  mutable std::mutex mutex_;
  std::weak_ptr<DataSourceControllerDelegate> delegate_;
};

} // namespace zentact

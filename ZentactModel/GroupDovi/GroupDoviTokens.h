#pragma once
// The vocabulary shared by the Group Dovi compiler, renderer and store: the fill-in tokens
// and their keys, one contact as the renderer sees it, how one token is filled, and the
// clock, calendar, locale and zone of one rendering. Immutable values, any thread.

#include "ZentactModel/GroupDovi/GroupDoviEnums.h"
#include "ZentactModel/GroupDovi/GroupDoviValue.h"
#include "basis/time/Calendar.h"
#include "basis/time/Date.h"
#include "basis/time/Locale.h"
#include "basis/time/TimeZone.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <variant>

namespace zentact {

enum class GroupDoviContactField {
  namePrefix,
  firstName,
  middleName,
  lastName,
  nameSuffix,
  fullName,
  nickname,
  greetingName,
  email,
  phone,
  company,
  department,
  jobTitle,
  role,
  street,
  city,
  state,
  postalCode,
  country,
  birthday,
  website
};
// The name written after "recipient." or "sender." in a token key.
QString rawValue(GroupDoviContactField field);
std::optional<GroupDoviContactField> groupDoviContactField(const QString& rawValue);
const std::array<GroupDoviContactField, 21>& allGroupDoviContactFields();

enum class GroupDoviNameField { firstName, middleName, lastName, fullName, nickname, greetingName };
QString rawValue(GroupDoviNameField field);
std::optional<GroupDoviNameField> groupDoviNameField(const QString& rawValue);
const std::array<GroupDoviNameField, 6>& allGroupDoviNameFields();
GroupDoviContactField contactField(GroupDoviNameField field);
// Nothing for the affixes and every field that is not a name.
std::optional<GroupDoviNameField> nameField(GroupDoviContactField field);

enum class GroupDoviCurrentField {
  date,
  time,
  dateTime,
  weekday,
  tomorrow,
  sunday,
  monday,
  tuesday,
  wednesday,
  thursday,
  friday,
  saturday
};
QString rawValue(GroupDoviCurrentField field);
std::optional<GroupDoviCurrentField> groupDoviCurrentField(const QString& rawValue);
const std::array<GroupDoviCurrentField, 12>& allGroupDoviCurrentFields();
GroupDoviPlaceholderValueType valueType(GroupDoviCurrentField field);

class GroupDoviTokenID {
public:
  enum class Kind { recipient, sender, current, custom };

  static GroupDoviTokenID recipient(GroupDoviContactField field) {
    return {Kind::recipient, field};
  }
  static GroupDoviTokenID sender(GroupDoviContactField field) { return {Kind::sender, field}; }
  static GroupDoviTokenID current(GroupDoviCurrentField field) { return {Kind::current, field}; }
  static GroupDoviTokenID custom(QString key) { return {Kind::custom, std::move(key)}; }

  Kind kind() const { return kind_; }
  // The field of a recipient or sender token, the field of a current token, the key of a
  // custom token; nothing for the other kinds.
  std::optional<GroupDoviContactField> contactField() const;
  std::optional<GroupDoviCurrentField> currentField() const;
  std::optional<QString> customKey() const;

  // "recipient.firstName", "current.tomorrow", "custom.project_2".
  QString sourceKey() const;
  // The token as written in template text: "%{" sourceKey "}%".
  QString sourceToken() const;

  bool operator==(const GroupDoviTokenID&) const = default;
  size_t hash() const;

private:
  using Payload = std::variant<GroupDoviContactField, GroupDoviCurrentField, QString>;
  GroupDoviTokenID(Kind kind, Payload payload) : kind_(kind), payload_(std::move(payload)) {}
  Kind kind_;
  Payload payload_;
};
inline size_t qHash(const GroupDoviTokenID& token, size_t seed = 0) {
  return token.hash() ^ seed;
}

// A contact's date, possibly without a year (a birthday kept as month and day).
class GroupDoviContactDate {
public:
  // Nothing unless the date exists; a missing year is checked as 2000, so 29 February is fine.
  static std::optional<GroupDoviContactDate> make(std::optional<int> year, int month, int day);
  std::optional<int> year() const { return year_; }
  int month() const { return month_; }
  int day() const { return day_; }
  bool operator==(const GroupDoviContactDate&) const = default;

private:
  GroupDoviContactDate(std::optional<int> year, int month, int day)
      : year_(year), month_(month), day_(day) {}
  std::optional<int> year_;
  int month_;
  int day_;
};

using GroupDoviContactValue = std::variant<QString, GroupDoviContactDate>;

struct GroupDoviContactSnapshot {
  std::optional<QString> contactID;
  std::optional<QString> displayName;
  std::map<GroupDoviContactField, GroupDoviContactValue> values;

  // The stored text of the entry, untrimmed; nothing when it is absent or a date.
  std::optional<QString> text(GroupDoviContactField field) const;
  std::optional<QString> email() const { return text(GroupDoviContactField::email); }
  std::optional<GroupDoviContactValue> operator[](GroupDoviContactField field) const;
  // A copy whose field holds value, or has no entry when value is nothing.
  GroupDoviContactSnapshot replacingValue(std::optional<GroupDoviContactValue> value,
                                          GroupDoviContactField field) const;
  bool operator==(const GroupDoviContactSnapshot&) const = default;
};

struct GroupDoviTokenPolicy {
  GroupDoviTokenID token;
  GroupDoviPlaceholderValueType valueType = GroupDoviPlaceholderValueType::text;
  GroupDoviMissingValueBehavior behavior = GroupDoviMissingValueBehavior::leaveBlank;
  std::optional<GroupDoviValue> fallback;
  QList<GroupDoviNameField> alternateNameFields;
  bool operator==(const GroupDoviTokenPolicy&) const = default;
};

struct GroupDoviRenderEnvironment {
  basis::Date effectiveDate;
  basis::Calendar calendar;
  basis::Locale locale;
  basis::TimeZone timeZone;
};

} // namespace zentact

template <>
struct std::hash<zentact::GroupDoviTokenID> {
  size_t operator()(const zentact::GroupDoviTokenID& token) const { return token.hash(); }
};

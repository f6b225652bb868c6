#include "Vcardine/VCardProperty.h"

#include "Vcardine/VCardText.h"
#include "Vcardine/VCardUtils.h"
#include "Vcardine/values/VCardDateTimeValue.h"
#include "Vcardine/values/VCardTextValue.h"

#include "basis/time/Calendar.h"
#include "basis/time/TimeZone.h"

#include <QHash>
#include <QSet>

namespace zentact::vcard {

namespace {

using TypeTable = QMap<QString, QString>;

// Both default-type tables in one index, looked up the way objectForCaseInsensitiveKey
// does (the exact key, else the first key equal ignoring case). No two keys of a table
// are equal ignoring case, so both steps come to one lookup of the upper-cased name;
// property names are looked up for every property read, and the reader's names are
// upper-cased already.
struct DefaultTypes {
  QString belowVersion4; // the override for versions 2.1 and 3.0, or none
  QString any;           // the type of every version, or none
};

struct PropertyTables {
  TypeTable defaultType, defaultTypeV23;
  TypeTable equivalentType;
  QStringList upperNames; // owns the characters the index keys view
  text::ShortTextIndex<DefaultTypes> byUpperName;

  void index() {
    for (const TypeTable* table : {&defaultType, &defaultTypeV23})
      for (auto it = table->begin(); it != table->end(); ++it)
        if (!upperNames.contains(it.key().toUpper())) upperNames << it.key().toUpper();
    std::vector<std::pair<std::u16string_view, DefaultTypes>> entries;
    for (const QString& upper : upperNames) {
      DefaultTypes types;
      for (auto it = defaultType.begin(); it != defaultType.end(); ++it)
        if (it.key().toUpper() == upper) types.any = *it;
      for (auto it = defaultTypeV23.begin(); it != defaultTypeV23.end(); ++it)
        if (it.key().toUpper() == upper) types.belowVersion4 = *it;
      entries.emplace_back(std::u16string_view(reinterpret_cast<const char16_t*>(upper.utf16()),
                                               size_t(upper.size())),
                           types);
    }
    byUpperName = text::ShortTextIndex<DefaultTypes>(entries);
  }
  const DefaultTypes* find(const QString& name) const {
    const QString upper = text::upperCased(name);
    return byUpperName.find(std::u16string_view(
        reinterpret_cast<const char16_t*>(upper.constData()), size_t(upper.size())));
  }

  PropertyTables() {
    auto addTo = [](TypeTable& t, const char* type, const char* names) {
      for (const QString& n : QString::fromLatin1(names).split(u' ', Qt::SkipEmptyParts))
        t.insert(n, QString::fromLatin1(type));
    };
    auto add = [&](TypeTable& table, const char* type, const char* names) {
      addTo(table, type, names);
    };
    add(defaultType, "text",
        "AGENT BIRTHPLACE CATEGORIES CLASS CLIENTPIDMAP DEATHPLACE EMAIL EXPERTISE FN HOBBY "
        "INTEREST KIND LABEL "
        "LANG MAILER NAME NICKNAME NOTE PRODID PROFILE ROLE SORT-STRING TEL TITLE TZ UID VERSION "
        "XML");
    add(defaultType, "uri",
        "CALADRURI CALURI FBURL GEO IMPP KEY LOGO MEMBER ORG-DIRECTORY PHOTO RELATED SOUND SOURCE "
        "URL "
        "X-SOCIALPROFILE X-ADDRESSBOOKSERVER-MEMBER X-OSTREL-ATTACH");
    add(defaultType, "date-and-or-time", "ANNIVERSARY BDAY DEATHDATE");
    add(defaultType, "date", "X-ABDate X-ANNIVERSARY X-CUSTOMDATE");
    add(defaultType, "timestamp", "REV X-CREATED");
    add(defaultType, "Address", "ADR");
    add(defaultType, "N", "N");
    add(defaultType, "Org", "ORG");
    add(defaultType, "Gender", "GENDER");
    add(defaultType, "Custom", "X-CUSTOM");
    add(defaultType, "BINARY", "X-MS-CARDPICTURE");
    add(defaultTypeV23, "BINARY", "KEY LOGO PHOTO SOUND");
    add(defaultTypeV23, "Geo3.0", "GEO");
    add(defaultTypeV23, "utc-offset", "TZ");
    add(equivalentType, "text", "Address N Gender Org Geo3.0 Custom");
    index();
  }
};

const PropertyTables& tables() {
  static const PropertyTables t;
  return t;
}

} // namespace

std::shared_ptr<VCardProperty> VCardProperty::propertyWithName(const QString& name,
                                                               std::shared_ptr<VCardValue> value) {
  auto p = std::make_shared<VCardProperty>();
  p->m_name = name;
  p->m_value = std::move(value);
  return p;
}

std::shared_ptr<VCardProperty> VCardProperty::propertyWithTextValue(const QString& name,
                                                                    const QString& text) {
  return propertyWithName(name, VCardTextValue::valueWithText(text));
}

std::shared_ptr<VCardProperty> VCardProperty::propertyForVersion(long version) {
  switch (version) {
    case 2:
      return propertyWithTextValue(u"VERSION"_qs, u"2.1"_qs);
    case 3:
      return propertyWithTextValue(u"VERSION"_qs, u"3.0"_qs);
    case 4:
      return propertyWithTextValue(u"VERSION"_qs, u"4.0"_qs);
    default:
      throw VCardInvalidArgument(QStringLiteral("vCard: invalid version: %1").arg(version));
  }
}

QString VCardProperty::defaultTypeForVersion(int version) const {
  if (const DefaultTypes* types = tables().find(m_name)) {
    if (version < 4 && !types->belowVersion4.isNull()) return types->belowVersion4;
    if (!types->any.isNull()) return types->any;
  }
  return QStringLiteral("text");
}

int VCardProperty::versionValue() const {
  if (m_name.compare(u"VERSION", Qt::CaseInsensitive) != 0) return 0;
  const QString t = textValue();
  int v = 0;
  qsizetype i = 0;
  while (i < t.size() && text::isWhitespaceOrLineBreak(t[i].unicode())) ++i;
  for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9' && v < 100000; ++i)
    v = v * 10 + (t[i].unicode() - u'0');
  return v;
}

QString VCardProperty::textValue() const {
  if (auto t = std::dynamic_pointer_cast<VCardTextValue>(m_value)) return t->text();
  return QString();
}

namespace {

bool isValidDateAndTime(long long year, long long month, long long day, long long hour,
                        long long minute, long long second) {
  static constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year == 0 || month < 1 || month > 12 || day < 1) return false;
  // Year 0 does not exist in the proleptic Gregorian calendar of the reader: 1 BC is -1.
  const long long astronomical = year < 0 ? year + 1 : year;
  const bool leap = astronomical % 4 == 0 && (astronomical % 100 != 0 || astronomical % 400 == 0);
  const int days = month == 2 && leap ? 29 : kDaysInMonth[month - 1];
  return day <= days && hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 &&
         second < 60;
}

} // namespace

std::optional<basis::Date> VCardProperty::dateValue() const {
  auto dt = std::dynamic_pointer_cast<VCardDateTimeValue>(m_value);
  if (!dt) return std::nullopt;
  const VCardDateComponents& c = dt->comps();
  // A floating time (no zone of its own) is wall-clock time in the default zone.
  std::optional<basis::TimeZone> zone = basis::TimeZone::defaultZone();
  if (c.zone)
    zone = c.zone->utc ? basis::TimeZone::utc()
                       : basis::TimeZone::forSecondsFromGMT(c.zone->offsetSeconds);
  if (!zone) return std::nullopt;
  basis::Calendar calendar(basis::Calendar::Identifier::gregorian);
  calendar.setTimeZone(*zone);
  basis::DateComponents wanted;
  wanted.year = c.year.value_or(1);
  wanted.month = c.month.value_or(1);
  wanted.day = c.day.value_or(1);
  wanted.hour = c.hour.value_or(0);
  wanted.minute = c.minute.value_or(0);
  wanted.second = c.second.value_or(0);
  // The calendar would carry 31 April over into May: such components denote no instant.
  if (!isValidDateAndTime(*wanted.year, *wanted.month, *wanted.day, *wanted.hour, *wanted.minute,
                          *wanted.second))
    return std::nullopt;
  return calendar.date(wanted);
}

bool VCardProperty::isMultiValueProperty() const {
  // Compared exactly, as the names are listed: three comparisons cost less than a hash.
  static const QString kCategories = QStringLiteral("CATEGORIES"),
                       kNickname = QStringLiteral("NICKNAME"),
                       kLocalCategories = QStringLiteral("X-OSTREL-LOCAL-CATEGORIES");
  return m_name == kCategories || m_name == kNickname || m_name == kLocalCategories;
}

void VCardProperty::addParameter(const std::shared_ptr<VCardParameter>& parameter) {
  if (!parameter) return;
  const QString key = text::upperCased(parameter->name());
  if (auto it = m_parameterDict.find(key); it != m_parameterDict.end()) {
    (*it)->addValues(parameter->values());
    return;
  }
  m_parameterDict.insert(key, parameter);
}

std::shared_ptr<VCardParameter> VCardProperty::parameterWithName(const QString& name) const {
  return m_parameterDict.value(text::upperCased(name));
}

void VCardProperty::removeParameterWithName(const QString& name) {
  m_parameterDict.remove(text::upperCased(name));
}

QString VCardProperty::valueOfParameterWithName(const QString& name) const {
  if (m_parameterDict.isEmpty()) return QString(); // most properties have no parameter
  auto p = parameterWithName(name);
  return p ? p->firstValue() : QString();
}

QList<std::shared_ptr<VCardParameter>> VCardProperty::xParameters() const {
  QList<std::shared_ptr<VCardParameter>> out;
  for (auto it = m_parameterDict.begin(); it != m_parameterDict.end(); ++it)
    if (it.key().startsWith(u"X-")) out << *it;
  return out;
}

void VCardProperty::addValueParameterIfNecessaryForVersion(int version) {
  const QString defaultType = defaultTypeForVersion(version);
  const QString valueType = m_value ? m_value->type() : QString();
  const QString equivalent = tables().equivalentType.value(defaultType);
  if ((!valueType.isNull() && valueType.compare(defaultType, Qt::CaseInsensitive) == 0) ||
      (!equivalent.isNull() && !valueType.isNull() &&
       equivalent.compare(valueType, Qt::CaseInsensitive) == 0) ||
      defaultType == u"date-and-or-time") {
    removeParameterWithName(u"VALUE"_qs);
    return;
  }
  if (valueType.isNull()) return;
  if (valueOfParameterWithName(u"VALUE"_qs).compare(valueType, Qt::CaseInsensitive) != 0)
    addParameter(VCardParameter::parameterWithName(u"VALUE"_qs, valueType));
}

QString VCardProperty::equivalentTypeFor(const QString& type) {
  return tables().equivalentType.value(type);
}

} // namespace zentact::vcard

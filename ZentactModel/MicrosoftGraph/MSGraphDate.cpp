#include "ZentactModel/MicrosoftGraph/MSGraphDate.h"

#include "ZentactModel/MicrosoftGraph/MSGraphTimeZoneTables.h"
#include "ZentactModel/Shared/Utilities/DateHelpers.h"

#include "basis/time/Calendar.h"
#include "basis/time/DateFormatter.h"
#include "basis/time/Locale.h"

#include <QHash>
#include <QSet>

#include <mutex>

namespace zentact {

// --- The user's zone ----------------------------------------------------------------

namespace {
std::mutex gUserZoneMutex;
GraphUserTimeZoneSource gUserZoneSource;
} // namespace

void setGraphUserTimeZoneSource(GraphUserTimeZoneSource source) {
  const std::lock_guard lock(gUserZoneMutex);
  gUserZoneSource = std::move(source);
}

basis::TimeZone graphUserTimeZone() {
  GraphUserTimeZoneSource source;
  {
    const std::lock_guard lock(gUserZoneMutex);
    source = gUserZoneSource;
  }
  return source ? source() : basis::TimeZone::defaultZone();
}

// --- Zone names ---------------------------------------------------------------------

namespace {

template <std::size_t N>
QHash<QString, QString> nameTable(const std::array<TimeZoneNameRow, N>& rows) {
  QHash<QString, QString> table;
  table.reserve(static_cast<qsizetype>(N));
  for (const auto& row : rows)
    table.insert(QString::fromLatin1(row.name), QString::fromLatin1(row.identifier));
  return table;
}

const QHash<QString, QString>& windowsTimeZoneIdentifiers() {
  static const QHash<QString, QString> kTable = nameTable(windowsTimeZoneRows());
  return kTable;
}

const QHash<QString, QString>& legacyTimeZoneAliases() {
  static const QHash<QString, QString> kTable = nameTable(legacyTimeZoneAliasRows());
  return kTable;
}

const QSet<QString>& knownTimeZoneNames() {
  static const QSet<QString> kNames = [] {
    const QStringList known = basis::TimeZone::knownIdentifiers();
    QSet<QString> names(known.begin(), known.end());
    for (const char* extra : {"CST6CDT", "EST5EDT", "MST7MDT", "PST8PDT"})
      names.insert(QString::fromLatin1(extra));
    return names;
  }();
  return kNames;
}

bool isAsciiDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

// "GMT", a sign, two digits and "00".
bool isGMTOffsetName(const QString& name) {
  return name.size() == 8 && name.startsWith(u"GMT") && (name[3] == u'+' || name[3] == u'-') &&
         isAsciiDigit(name[4]) && isAsciiDigit(name[5]) && name[6] == u'0' && name[7] == u'0';
}

// yyyy-MM-ddTHH:mm:ss with an optional fraction of one to seven digits.
bool isFloatingDateTime(const QString& text) {
  static constexpr char kShape[] = "dddd-dd-ddTdd:dd:dd";
  if (text.size() < 19) return false;
  for (int i = 0; i < 19; ++i) {
    const bool matches = kShape[i] == 'd' ? isAsciiDigit(text[i]) : text[i] == QChar(kShape[i]);
    if (!matches) return false;
  }
  if (text.size() == 19) return true;
  if (text[19] != u'.' || text.size() < 21 || text.size() > 27) return false;
  for (qsizetype i = 20; i < text.size(); ++i)
    if (!isAsciiDigit(text[i])) return false;
  return true;
}

std::optional<long long> number(const QString& text, qsizetype from, qsizetype length) {
  bool ok = false;
  const long long value = text.mid(from, length).toLongLong(&ok);
  return ok ? std::optional(value) : std::nullopt;
}

std::optional<basis::TimeZone> zoneOfName(const QString& name) {
  const std::optional<QString> identifier = MSGraphDate::normalizedTimeZoneIdentifier(name);
  return identifier ? basis::TimeZone::withIdentifier(*identifier) : std::nullopt;
}

QString wallClockText(basis::Date instant, const basis::TimeZone& zone) {
  basis::DateFormatter formatter;
  formatter.setLocale(basis::Locale::enUSPOSIX());
  formatter.setCalendar(basis::Calendar(basis::Calendar::Identifier::gregorian));
  formatter.setTimeZone(zone);
  formatter.setDateFormat(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
  return formatter.string(instant);
}

} // namespace

std::optional<QString> MSGraphDate::etcGMTIdentifier(const QString& offsetName) {
  const std::optional<long long> hours = number(offsetName, 4, 2);
  if (!hours || *hours > 14) return std::nullopt;
  if (*hours == 0) return QStringLiteral("Etc/GMT");
  const QString identifier =
      QStringLiteral("Etc/GMT") + (offsetName[3] == u'+' ? u'-' : u'+') + QString::number(*hours);
  if (!basis::TimeZone::withIdentifier(identifier)) return std::nullopt;
  return identifier;
}

std::optional<QString> MSGraphDate::normalizedTimeZoneIdentifier(const QString& rawName) {
  QString name = rawName.trimmed();
  if (name == u"Z") return QStringLiteral("Etc/UTC");
  if (name == u"GMT") return QStringLiteral("Etc/GMT");
  if (isGMTOffsetName(name)) {
    if (std::optional<QString> identifier = etcGMTIdentifier(name)) return identifier;
  }
  if (const auto it = windowsTimeZoneIdentifiers().find(name);
      it != windowsTimeZoneIdentifiers().end())
    name = *it;
  if (const auto it = legacyTimeZoneAliases().find(name); it != legacyTimeZoneAliases().end())
    name = *it;
  if (!name.contains(u'/') && !knownTimeZoneNames().contains(name)) return std::nullopt;
  if (!basis::TimeZone::withIdentifier(name)) return std::nullopt;
  return name;
}

bool MSGraphDate::isUTCZoneName(const std::optional<QString>& name) {
  if (!name) return false;
  if (name->trimmed() == u"Z") return true;
  const std::optional<QString> identifier = normalizedTimeZoneIdentifier(*name);
  return identifier == u"Etc/UTC" || identifier == u"Etc/GMT";
}

// --- Reading the text ---------------------------------------------------------------

std::optional<basis::Date> MSGraphDate::parseFloatingDateTime(const QString& text,
                                                              const QString& zoneName) {
  if (!isFloatingDateTime(text)) return std::nullopt;
  const std::optional<basis::TimeZone> zone = zoneOfName(zoneName);
  if (!zone) return std::nullopt;
  const auto year = number(text, 0, 4), month = number(text, 5, 2), day = number(text, 8, 2),
             hour = number(text, 11, 2), minute = number(text, 14, 2), second = number(text, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  long long nanoseconds = 0;
  if (text.size() > 19) nanoseconds = text.mid(20).leftJustified(9, u'0').toLongLong();
  basis::DateComponents components;
  components.year = *year;
  components.month = *month;
  components.day = *day;
  components.hour = *hour;
  components.minute = *minute;
  components.second = *second;
  components.nanosecond = nanoseconds;
  basis::Calendar calendar(basis::Calendar::Identifier::gregorian);
  calendar.setTimeZone(*zone);
  return calendar.date(components);
}

basis::Date MSGraphDate::parseRawDateTime(const basis::JsonDecoder& at, const QString& text,
                                          const std::optional<QString>& zoneName) {
  if (text.isEmpty()) return basis::Date::distantPast();
  if (zoneName) {
    if (std::optional<basis::Date> instant = parseFloatingDateTime(text, *zoneName))
      return *instant;
  }
  if (auto date = SharedFormatters::iso8601().date(text)) return *date;
  if (auto date = SharedFormatters::iso8601withFractionalSecondsUTC().date(text)) return *date;
  if (auto date = SharedFormatters::iso8601withFractionalSeconds().date(text)) return *date;
  if (!text.contains(u'T')) {
    if (auto date = SharedFormatters::iso8601DateOnly().date(text)) return *date;
  }
  if (auto date = SharedFormatters::iso8601withFractionalSecondsLegacy().date(text)) return *date;
  at.fail(QStringLiteral("Cannot parse date: ") + text);
}

std::optional<MSGraphDate::Day> MSGraphDate::dayComponents(const QString& text) {
  if (text.size() < 10 || text[4] != u'-' || text[7] != u'-') return std::nullopt;
  const auto year = number(text, 0, 4), month = number(text, 5, 2), day = number(text, 8, 2);
  if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31)
    return std::nullopt;
  return Day{*year, *month, *day};
}

bool MSGraphDate::hasFloatingTimeInUnknownZone() const {
  if (!rawDateTimeString || !isFloatingDateTime(*rawDateTimeString)) return false;
  return !timeZone || !zoneOfName(*timeZone);
}

void jsonDecode(const basis::JsonDecoder& in, MSGraphDate& date) {
  if (!in.node().is_object()) in.expected("object");
  date = MSGraphDate{};
  decodeGraphMember(in, "dateTime", date.rawDateTimeString);
  decodeGraphMember(in, "timeZone", date.timeZone);
  if (date.hasFloatingTimeInUnknownZone() || !date.rawDateTimeString) return;
  date.dateTime =
      MSGraphDate::parseRawDateTime(in.child("dateTime"), *date.rawDateTimeString, date.timeZone);
}

void jsonEncode(basis::JsonEncoder& out, const MSGraphDate& date) {
  out.node() = basis::Json::object();
  if (date.correspondingDXLDate) {
    out.setIfPresent("timeZone", date.timeZone);
    out.set("dateTime", wallClockText(date.correspondingDXLDate->asDateAsIs(),
                                      date.correspondingDXLDate->timeZone()));
    return;
  }
  if (date.timeZone && date.dateTime) {
    if (const auto zone = basis::TimeZone::withIdentifier(*date.timeZone)) {
      out.set("timeZone", *date.timeZone);
      out.set("dateTime", wallClockText(*date.dateTime, *zone));
      return;
    }
  }
  out.node()["timeZone"] = nullptr;
  out.node()["dateTime"] = nullptr;
}

// --- Calendar dates -----------------------------------------------------------------

MSGraphDate MSGraphDate::withCorrespondingDXLDate(
    const DXCalendarDate& date, bool isAllDay, const std::optional<basis::TimeZone>& allDayZone) {
  MSGraphDate value;
  const std::optional<basis::TimeZone> zone =
      isAllDay ? allDayZone : std::optional<basis::TimeZone>(date.timeZone());
  std::optional<QString> normalized;
  if (zone) normalized = normalizedTimeZoneIdentifier(zone->identifier());
  value.timeZone = normalized.value_or(QStringLiteral("Etc/GMT"));
  if (isAllDay) {
    value.correspondingDXLDate =
        DXCalendarDate::dateWithYear(date.yearOfCommonEra(), date.monthOfYear(), date.dayOfMonth(),
                                     0, 0, 0, false, DXCalendarDate::universalTimezone());
  } else if (normalized) {
    value.correspondingDXLDate = date;
  } else {
    value.correspondingDXLDate = DXCalendarDate::dateWithTimeIntervalSince1970(
        date.timeIntervalSince1970(), DXCalendarDate::universalTimezone());
  }
  value.dateTime = date.asDateAsIs();
  return value;
}

std::optional<DXCalendarDate> MSGraphDate::toDXLDate(
    bool isAllDay, bool convertUTCToLocal, const std::optional<QString>& timezoneOverride) const {
  const std::optional<QString> zoneName = timezoneOverride ? timezoneOverride : timeZone;
  const auto resolvedZone = [&](const QString& name) {
    if (convertUTCToLocal && isUTCZoneName(name)) return graphUserTimeZone();
    return zoneOfName(name).value_or(graphUserTimeZone());
  };
  const auto unixSeconds = [](basis::Date date) {
    return date.secondsSinceReferenceDate() + basis::Date::kUnixOffset;
  };
  if (isAllDay) {
    if (rawDateTimeString) {
      if (const std::optional<Day> day = dayComponents(*rawDateTimeString)) {
        const DXCalendarDate midnight = DXCalendarDate::dateWithYear(
            day->year, day->month, day->day, 0, 0, 0, false, DXCalendarDate::universalTimezone());
        return normalizedDateWithAllDay(midnight.asDateAsIs(), true);
      }
    }
    if (dateTime) {
      const DXCalendarDate utc = DXCalendarDate::calendarDateWithUTCComponentsOfDate(
          *dateTime, DXCalendarDate::universalTimezone());
      return normalizedDateWithAllDay(utc.asDateAsIs(), true);
    }
  }
  const std::optional<QString> parsingZone = timeZone ? timeZone : timezoneOverride;
  if (rawDateTimeString && parsingZone && zoneName) {
    if (const auto instant = parseFloatingDateTime(*rawDateTimeString, *parsingZone))
      return DXCalendarDate::dateWithTimeIntervalSince1970(unixSeconds(*instant), isAllDay,
                                                           resolvedZone(*zoneName));
  }
  if (dateTime && zoneName && !(*zoneName == u"UTC" && !convertUTCToLocal))
    return DXCalendarDate::dateWithTimeIntervalSince1970(unixSeconds(*dateTime), isAllDay,
                                                         resolvedZone(*zoneName));
  if (dateTime) {
    std::optional<basis::TimeZone> zone;
    if (convertUTCToLocal) zone = graphUserTimeZone();
    return DXCalendarDate::dateWithTimeIntervalSince1970(unixSeconds(*dateTime), isAllDay, zone);
  }
  return std::nullopt;
}

std::optional<DXCalendarDate> MSGraphDate::toDXLDateOnly(
    const std::optional<basis::TimeZone>& zone) const {
  if (!dateTime) return std::nullopt;
  if (zone) return DXCalendarDate::calendarDateWithDate(*dateTime, zone).dateOnly();
  // The UTC day of the instant.
  const DXCalendarDate utc =
      DXCalendarDate::calendarDateWithDate(*dateTime, DXCalendarDate::universalTimezone());
  return DXCalendarDate::dateWithYear(utc.yearOfCommonEra(), utc.monthOfYear(), utc.dayOfMonth(), 0,
                                      0, 0, true, std::nullopt);
}

} // namespace zentact

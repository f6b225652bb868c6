#include "DXCalendarDate/DXCalendarDateWrapper.h"

#include "basis/archive/ArchiveRegistry.h"
#include "basis/archive/KeyedArchiver.h"
#include "basis/archive/KeyedUnarchiver.h"

#include <mutex>

namespace zentact {

using basis::Date;
using basis::KeyedArchiver;
using basis::KeyedUnarchiver;
using basis::TimeZone;

DXCalendarDateWrapper::DXCalendarDateWrapper(std::optional<Date> date,
                                             const std::optional<TimeZone>& zone)
    : m_calendarDate(DXCalendarDate::calendarDateWithDate(date, zone)), m_timeZone(zone) {}

DXCalendarDateWrapper DXCalendarDateWrapper::copy() const {
  return DXCalendarDateWrapper(m_calendarDate.asDateAsIs(), m_timeZone);
}

DXCalendarDateWrapper encodingWrapper(const DXCalendarDate& date) {
  const DXCalendarDate copy = date.copy();
  return DXCalendarDateWrapper(copy.asDateAsIs(), date.timeZone());
}

namespace {

TimeZone zoneOrDefault(const QString& identifier) {
  return TimeZone::withIdentifier(identifier).value_or(TimeZone::defaultZone());
}

} // namespace

void registerCalendarDateArchiving() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto& registry = basis::ArchiveRegistry::shared();
    registry.registerClass<TimeZone>(
        QStringLiteral("NSTimeZone"), {},
        [](const TimeZone& zone, KeyedArchiver& archiver) {
          archiver.encodeString(QStringLiteral("NS.name"), zone.identifier());
        },
        [](KeyedUnarchiver& unarchiver) -> std::shared_ptr<TimeZone> {
          const auto name = unarchiver.decodeString(QStringLiteral("NS.name"));
          const auto zone = name ? TimeZone::withIdentifier(*name) : std::nullopt;
          if (!zone)
            throw basis::ArchiveException(
                QStringLiteral("an archived time zone names no known zone"));
          return std::make_shared<TimeZone>(*zone);
        });
    registry.registerClass<DXCalendarDate>(
        QStringLiteral("DXCalendarDate"), {QStringLiteral("NSDate")},
        [](const DXCalendarDate& date, KeyedArchiver& archiver) {
          // The base date's own field first, so that readers of plain dates see an instant.
          archiver.encodeDouble(QStringLiteral("NS.time"), date.timeIntervalSinceReferenceDate());
          archiver.encodeDouble(QStringLiteral("timeIntervalSinceReferenceDate"),
                                date.timeIntervalSinceReferenceDate());
          archiver.encodeObject(QStringLiteral("timeZone"),
                                std::make_shared<TimeZone>(date.timeZone()));
        },
        [](KeyedUnarchiver& unarchiver) {
          const double seconds =
              unarchiver.decodeDouble(QStringLiteral("timeIntervalSinceReferenceDate"));
          const auto zone = unarchiver.decodeObject<TimeZone>(QStringLiteral("timeZone"));
          return std::make_shared<DXCalendarDate>(
              seconds, zone ? std::optional<TimeZone>(*zone) : std::nullopt);
        });
    registry.registerClass<DXCalendarDateWrapper>(
        QStringLiteral("DXCalendarDateWrapper"), {},
        [](const DXCalendarDateWrapper& wrapper, KeyedArchiver& archiver) {
          archiver.encodeDate(QStringLiteral("date"), wrapper.calendarDate().asDateAsIs());
          if (wrapper.timeZone())
            archiver.encodeObject(QStringLiteral("timeZone"),
                                  std::make_shared<TimeZone>(*wrapper.timeZone()));
        },
        [](KeyedUnarchiver& unarchiver) {
          const auto date = unarchiver.decodeDate(QStringLiteral("date"));
          const auto zone = unarchiver.decodeObject<TimeZone>(QStringLiteral("timeZone"));
          return std::make_shared<DXCalendarDateWrapper>(
              date, zone ? std::optional<TimeZone>(*zone) : std::nullopt);
        });
  });
}

void jsonEncode(basis::JsonEncoder& out, const DXCalendarDate& date) {
  out.set("timeZone", date.timeZone().identifier());
  out.set("interval", date.timeIntervalSinceReferenceDate());
}

void jsonDecode(const basis::JsonDecoder& in, DXCalendarDate& date) {
  const QString identifier = in.get<QString>("timeZone");
  const double interval = in.get<double>("interval");
  date = DXCalendarDate::calendarDateWithDate(Date(interval), zoneOrDefault(identifier));
}

void jsonEncode(basis::JsonEncoder& out, const DXCalendarDateWrapper& wrapper) {
  out.set("calendarDate", wrapper.calendarDate().timeIntervalSinceReferenceDate());
  if (!wrapper.timeZone())
    out.fail(QStringLiteral("a calendar date wrapper without a time zone cannot be encoded"));
  out.set("timeZone", wrapper.timeZone()->identifier());
}

void jsonDecode(const basis::JsonDecoder& in, DXCalendarDateWrapper& wrapper) {
  const QString identifier = in.get<QString>("timeZone");
  const double seconds = in.get<double>("calendarDate");
  wrapper = DXCalendarDateWrapper(Date(seconds), zoneOrDefault(identifier));
}

} // namespace zentact

#include "VantoCore/Utilities/RelativeDateFormatter.h"

#include "DXCalendarDate/DXCalendarDate.h"

#include "basis/bundle/Bundle.h"

namespace zentact {

using basis::Date;

namespace {

QString localized(const char* key) {
  return basis::Bundle::main().localizedString(QString::fromUtf8(key));
}

// Prints with the pattern in place for this call only.
QString printedWith(basis::DateFormatter& formatter, const QString& pattern, Date date) {
  const QString saved = formatter.dateFormat();
  formatter.setDateFormat(pattern);
  const QString text = formatter.string(date);
  formatter.setDateFormat(saved);
  return text;
}

} // namespace

RelativeDateFormatter::RelativeDateFormatter() = default;
RelativeDateFormatter::~RelativeDateFormatter() = default;

void RelativeDateFormatter::setLocalizedDateFormatFromTemplate(const QString& skeleton) {
  QString dateOnly = skeleton;
  for (const QChar letter : QStringLiteral("ahHkKjmsSzZ")) dateOnly.remove(letter);
  dateOnlyFormat_ = basis::DateFormatter::dateFormatFromTemplate(dateOnly, locale());
  basis::DateFormatter::setLocalizedDateFormatFromTemplate(skeleton);
}

std::optional<QString> RelativeDateFormatter::stringForObjectValue(std::optional<Date> value) {
  if (!value) return std::nullopt;
  const Date date = *value;
  if (!useRelativeDates_ || dateStyle() == Style::none) return string(date);

  const DXCalendarDate day = DXCalendarDate::calendarDateWithDate(date, timeZone());
  const DXCalendarDate base =
      DXCalendarDate::calendarDateWithDate(baseDate_.value_or(Date::now()), timeZone());
  const long long dayDifference = day.dayOfCommonEra() - base.dayOfCommonEra();

  std::optional<QString> text;
  if (useNamedDays_) {
    if (dayDifference == 0)
      text = localized("Today");
    else if (dayDifference == -1)
      text = localized("Yesterday");
    else if (dayDifference == 1)
      text = localized("Tomorrow");
    // Other days print as configured; joining that text with the time again would
    // print the time twice.
    if (!text) return string(date);
  } else if (dateOnlyFormat_ && timeStyle() != Style::none) {
    text = printedWith(*this, *dateOnlyFormat_, date);
  } else if (removeYearIfNeeded_ && day.yearOfCommonEra() == base.yearOfCommonEra()) {
    const QString format = dateFormat().toLower();
    const QString skeleton = format == u"d mmm yyyy"    ? QStringLiteral("d MMM")
                             : format == u"dd mmm yyyy" ? QStringLiteral("dd MMM")
                             : format == u"dd/mm/yy"    ? QStringLiteral("dd/MM")
                                                        : QStringLiteral("ddMM");
    text =
        printedWith(*this,
                    basis::DateFormatter::dateFormatFromTemplate(skeleton, basis::Locale::current())
                        .value_or(QString()),
                    date);
  } else {
    return string(date);
  }

  if (timeStyle() == Style::none) return text;
  // The day word, then the time printed alone.
  const Style savedDateStyle = dateStyle();
  const QString savedFormat = dateFormat();
  setDateStyle(Style::none);
  if (lowercase_) text = text->toLower();
  const QString time = string(date);
  setDateStyle(savedDateStyle);
  setDateFormat(savedFormat);
  return localized("%1$@ at %2$@")
      .replace(QStringLiteral("%1$@"), *text)
      .replace(QStringLiteral("%2$@"), time);
}

} // namespace zentact

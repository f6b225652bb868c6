#include "VantoCore/Utilities/SmartDateFormatter.h"

#include "Fundex/String/StringBasics.h"
#include "VantoCore/Logging/Logging.h"
#include "VantoCore/Utilities/CasualDateParser.h"
#include "VantoCore/Utilities/DateFormatterExtras.h"
#include "VantoCore/Utilities/MiscCategories+Strings.h"

#include <cmath>

namespace zentact {

using basis::Date;
using basis::DateFormatter;

namespace {

// Casual dates this far back are taken for misreadings and left to the later readers.
constexpr double kCasualAgeLimit = 36000.0 * 86400.0;

const QStringList kDayFirstDateTemplates = {
    QStringLiteral("dd/MM/yyyy"), QStringLiteral("dd/MM/yy"),   QStringLiteral("dMMMyyyy"),
    QStringLiteral("ddMMyyyy"),   QStringLiteral("d MMM yyyy"), QStringLiteral("d MMM yy"),
    QStringLiteral("d MM yyyy"),  QStringLiteral("d MM yy"),    QStringLiteral("dd MM"),
    QStringLiteral("dd M"),       QStringLiteral("dd MMM"),     QStringLiteral("d MMM")};
const QStringList kOtherDateTemplates = {
    QStringLiteral("yMMMd"),       QStringLiteral("yMd"),         QStringLiteral("y/M/d"),
    QStringLiteral("y-M-d"),       QStringLiteral("yyyyMd"),      QStringLiteral("yyyy/M/d"),
    QStringLiteral("yyyy-M-d"),    QStringLiteral("yyyyMMMd"),    QStringLiteral("yyyy/MMM/d"),
    QStringLiteral("yyyy-MMM-d"),  QStringLiteral("yyMMMd"),      QStringLiteral("yy/MMM/d"),
    QStringLiteral("yy-MMM-d"),    QStringLiteral("yyMMMd"),      QStringLiteral("MMM dd, yyyy"),
    QStringLiteral("MMM d, yyyy"), QStringLiteral("MMM dd yyyy"), QStringLiteral("MMM d yyyy"),
    QStringLiteral("MMM dd yy"),   QStringLiteral("MM dd yy"),    QStringLiteral("MMM dd"),
    QStringLiteral("MM dd"),       QStringLiteral("MM d")};
const QStringList kTimeTemplates = {
    QStringLiteral("hha"),   QStringLiteral("hhmma"), QStringLiteral("hh:mma"),
    QStringLiteral("Hma"),   QStringLiteral("hhamm"), QStringLiteral("hamm"),
    QStringLiteral("ha mm"), QStringLiteral("ha m"),  QStringLiteral("HHmm"),
    QStringLiteral("HH mm"), QStringLiteral("hh mm"), QStringLiteral("H m"),
    QStringLiteral("H mm")};

QStringList pieces(const QString& text, bool digits) {
  QStringList result;
  QString current;
  for (const QChar c : text) {
    const bool isDigit = c >= u'0' && c <= u'9';
    if (isDigit == digits) {
      current += c;
    } else if (!current.isEmpty()) {
      result << current;
      current.clear();
    }
  }
  if (!current.isEmpty()) result << current;
  return result;
}

long long widenedTwoDigitYear(long long year, unsigned cutOff) {
  if (year >= 100) return year;
  return year < static_cast<long long>(cutOff % 100) ? 2000 + year : 1900 + year;
}

QString twoDigits(long long value) {
  return QString::number(value).rightJustified(2, u'0');
}

// A scanner over the time text that skips white space and punctuation between tokens.
class TimeScanner {
public:
  explicit TimeScanner(const QString& text) : text_(text) {}
  std::optional<long long> integer() {
    skip();
    qsizetype end = position_;
    while (end < text_.size() && text_[end] >= u'0' && text_[end] <= u'9') ++end;
    if (end == position_) return std::nullopt;
    const long long value = text_.mid(position_, end - position_).toLongLong();
    position_ = end;
    return value;
  }
  QString letters() {
    skip();
    qsizetype end = position_;
    while (end < text_.size() && text_[end].isLetter()) ++end;
    const QString run = text_.mid(position_, end - position_);
    position_ = end;
    return run;
  }

private:
  void skip() {
    while (position_ < text_.size() && (text_[position_].isSpace() || text_[position_].isPunct()))
      ++position_;
  }
  const QString& text_;
  qsizetype position_ = 0;
};

} // namespace

SmartDateFormatter::SmartDateFormatter() = default;
SmartDateFormatter::~SmartDateFormatter() = default;

template <class Message>
void SmartDateFormatter::debug(Message&& message) const {
  if (debugLogging_) logDetailed(std::forward<Message>(message));
}

std::unique_ptr<SmartDateFormatter> SmartDateFormatter::copy() const {
  auto other = std::make_unique<SmartDateFormatter>();
  static_cast<RelativeDateFormatter&>(*other) = *this;
  other->allowNils_ = false;
  other->ignoreDateInputErrors_ = false;
  other->isDateOnly_ = false;
  other->formatterName_.clear();
  other->hintDate_ = hintDate_ ? std::optional<DXCalendarDate>(hintDate_->copy()) : std::nullopt;
  other->ampmHint_ = ampmHint_;
  other->hintSourceHour_ = hintSourceHour_;
  other->minMorningHour_ = minMorningHour_;
  other->debugLogging_ = debugLogging_;
  other->shouldOmitYearFor1800OrLess_ = shouldOmitYearFor1800OrLess_;
  other->skipYearCalculation_ = skipYearCalculation_;
  return other;
}

ChronoDateFormatter& SmartDateFormatter::timeParser() {
  if (!timeParser_) {
    timeParser_ = std::make_unique<ChronoDateFormatter>();
    timeParser_->setHideDates(true);
  }
  return *timeParser_;
}

ChronoDateFormatter& SmartDateFormatter::dateParser() {
  if (!dateParser_) {
    dateParser_ = std::make_unique<ChronoDateFormatter>();
    dateParser_->setHideTimes(true);
    dateParser_->setSkipRemovalOfYear(true);
  }
  return *dateParser_;
}

bool SmartDateFormatter::localeUsesTwentyFourHourClock() {
  if (!localeTwentyFourHour_) localeTwentyFourHour_ = ChronoDateFormatter::is24HourClock();
  return *localeTwentyFourHour_;
}

RelativeDateFormatter SmartDateFormatter::formatterWithFourDigitYear() const {
  RelativeDateFormatter companion;
  companion.setDateStyle(dateStyle());
  companion.setTimeStyle(timeStyle());
  companion.setTimeZone(timeZone());
  companion.setUseRelativeDates(useRelativeDates());
  companion.setLowercase(lowercase());
  setFourDigitYear(companion, true);
  return companion;
}

long long SmartDateFormatter::defaultYearForMonth(long long month) const {
  const DXCalendarDate now = DXCalendarDate::calendarDate();
  const long long current = now.monthOfYear();
  const long long ahead = ((month - current) % 12 + 12) % 12;
  const long long back = ((current - month) % 12 + 12) % 12;
  const DXCalendarDate moved =
      ahead - 3 <= back + 3 ? now.dateByAddingMonths(ahead) : now.dateByAddingMonths(-back);
  return moved.yearOfCommonEra();
}

void SmartDateFormatter::setAMHintForDate(const DXCalendarDate& date) {
  hintDate_ = date.copy();
  hintSourceHour_ = unsigned(date.hourOfDay());
  if (isMilitaryTime(*this)) {
    ampmHint_ = hintTwentyFourHour;
    debug([&] {
      return QStringLiteral("SmartFormatter: AM hint date (military): %1")
          .arg(date.debugDescriptionInOneLine());
    });
    return;
  }
  ampmHint_ = hintSourceHour_ < 12 ? hintMorning : hintAfternoon;
  minMorningHour_ = hintSourceHour_ < 7 ? hintSourceHour_ : 0;
  debug([&] {
    return QStringLiteral("SmartFormatter: AM hint date: %1").arg(date.debugDescriptionInOneLine());
  });
}

void SmartDateFormatter::setMinAMHourHintFromDate(const DXCalendarDate& date) {
  hintSourceHour_ = unsigned(date.hourOfDay());
  minMorningHour_ = hintSourceHour_;
  if (isMilitaryTime(*this)) {
    ampmHint_ = hintTwentyFourHour;
    debug([&] {
      return QStringLiteral("SmartFormatter: hint min AM hour of day (military): %1")
          .arg(minMorningHour_);
    });
    return;
  }
  ampmHint_ = hintSourceHour_ < 12 ? hintMorning : hintAfternoon;
  minMorningHour_ = hintSourceHour_ < 7 ? hintSourceHour_ : 0;
  debug([&] {
    return QStringLiteral("SmartFormatter: hint min AM hour of day: %1").arg(minMorningHour_);
  });
}

unsigned long SmartDateFormatter::maxLengthOfStringsInArray(const QStringList& strings) {
  unsigned long longest = 0;
  for (const QString& s : strings)
    longest = std::max<unsigned long>(longest, static_cast<unsigned long>(s.size()));
  return longest;
}

std::optional<Date> SmartDateFormatter::tryParsingForDate(bool forDate, const QString& text) {
  const QStringList& templates = !forDate                        ? kTimeTemplates
                                 : dateFormat().startsWith(u'd') ? kDayFirstDateTemplates
                                                                 : kOtherDateTemplates;
  DateFormatter reader;
  for (const QString& skeleton : templates) {
    QString format = DateFormatter::dateFormatFromTemplate(skeleton, basis::Locale::current())
                         .value_or(QString());
    format.replace(u',', u' ')
        .replace(u';', u' ')
        .replace(QStringLiteral("  "), QStringLiteral(" "));
    reader.setDateStyle(Style::none);
    reader.setTimeStyle(Style::shortStyle);
    reader.setDateFormat(format);
    if (const auto date = reader.date(text)) {
      debug([&] {
        return QStringLiteral("SmartFormatter: format found: %1 (%2), date '%3'")
            .arg(format, skeleton, text);
      });
      return date;
    }
  }
  return std::nullopt;
}

DXCalendarDate SmartDateFormatter::converted(Date date) const {
  const DXCalendarDate value = isDateOnly_ ? DXCalendarDate::dateWithTimeInterval(0, date)
                                           : DXCalendarDate::calendarDateWithDate(date, timeZone());
  return value.dateWithTimezoneSwitchedTo(timeZone());
}

bool SmartDateFormatter::getObjectValue(std::optional<DXCalendarDate>* value, const QString& input,
                                        QString* error) {
  QString text = input;
  for (const char* noise : {" at ", " around ", " @ "})
    text.replace(QLatin1String(noise), QStringLiteral(" "));
  for (const char16_t mark : {u'\'', u',', u';', u'?', u'+'}) text.replace(QChar(mark), u' ');
  text.replace(QStringLiteral("  "), QStringLiteral(" "));
  text = strings::trimmed(text);
  debug([&] { return QStringLiteral("SmartFormatter: process date '%1'").arg(text); });

  if (text.isEmpty()) {
    if (allowNils_) {
      if (value) value->reset();
      return true;
    }
    if (error) error->clear();
    return ignoreDateInputErrors_;
  }
  if (dateStyle() == Style::none) return parseTime(text, value, error);

  if (timeStyle() != Style::none) {
    if (!text.contains(u' ') && !text.contains(u'.') && !text.contains(u':')) {
      DateFormatter noon;
      noon.setDateStyle(Style::none);
      noon.setTimeStyle(Style::shortStyle);
      text += u' ' + noon.string(DXCalendarDate::dateWithYear(2000, 1, 1, 12, 0, 0, timeZone()));
      debug([&] {
        return QStringLiteral("SmartFormatter: (date + time) will parse '%1'").arg(text);
      });
    } else {
      debug([&] {
        return QStringLiteral("SmartFormatter: (date + time) not parsed '%1'").arg(text);
      });
    }
    return parseChain(text, false, value, error);
  }

  bool useCompanion = false;
  text = reconstructed(text, &useCompanion);
  return parseChain(text, useCompanion, value, error);
}

QString SmartDateFormatter::reconstructed(const QString& text, bool* useCompanion) const {
  const QStringList separators = pieces(text, false);
  if (maxLengthOfStringsInArray(separators) != 1) {
    debug([&] {
      return QStringLiteral("SmartFormatter: (sep len > 1) '%1'. Skipping numeric reconstruction.")
          .arg(text);
    });
    return text;
  }
  const QStringList numbers = pieces(text, true);
  const QString format = dateFormat();
  const bool fourDigit = isFourDigitYear(*this);
  QStringList formatPieces;
  {
    QString current;
    for (const QChar c : format) {
      if (c.isLetter()) {
        if (!current.isEmpty()) formatPieces << current;
        current.clear();
      } else {
        current += c;
      }
    }
    if (!current.isEmpty()) formatPieces << current;
  }
  const QString separator = formatPieces.isEmpty() ? QStringLiteral("/") : formatPieces.first();
  const QString joined = numbers.join(separator);
  const unsigned cutOff = twoDigitCutOffYear();

  if (separators.size() >= 3) return text;
  if (separators.size() == 2 && numbers.size() == 3) {
    if (format.contains(u'y')) {
      // Where the month stands among year, month and day in the format.
      const qsizetype y = format.indexOf(u'y'), m = format.indexOf(u'M'), d = format.indexOf(u'd');
      const long long monthPosition = (m > y ? 1 : 0) + (m > d ? 1 : 0);
      const auto isMonth = [](long long n) { return n >= 1 && n <= 12; };
      const long long n[3] = {numbers[0].toLongLong(), numbers[1].toLongLong(),
                              numbers[2].toLongLong()};
      bool otherIsMonth = false;
      for (int i = 0; i < 3; ++i)
        if (i != monthPosition && isMonth(n[i])) otherIsMonth = true;
      if (m >= 0 && !isMonth(n[monthPosition]) && otherIsMonth) {
        const long long month = n[0], day = n[1];
        if (day >= 1 && day <= 31 && isMonth(month)) {
          const long long year = widenedTwoDigitYear(n[2], cutOff);
          debug([&] {
            return QStringLiteral("SmartFormatter: Reinterpreting '%1' as MM/DD/YY format.")
                .arg(text);
          });
          *useCompanion = !fourDigit;
          return QString::number(month) + separator + QString::number(day) + separator +
                 QString::number(year);
        }
        return text;
      }
    }
    int yearIndex = -1;
    if (format.startsWith(u'y'))
      yearIndex = 0;
    else if (format.endsWith(u'y'))
      yearIndex = 2;
    else if (format.startsWith(u'y', Qt::CaseInsensitive))
      yearIndex = 0;
    else if (format.endsWith(u'y', Qt::CaseInsensitive))
      yearIndex = 2;
    if (yearIndex < 0) {
      debug([&] {
        return QStringLiteral(
                   "SmartFormatter: Could not determine year position in format '%1' for "
                   "reconstruction.")
            .arg(format);
      });
      return joined;
    }
    if (numbers[yearIndex].size() >= 4 && fourDigit) return joined;
    const long long year = widenedTwoDigitYear(numbers[yearIndex].toLongLong(), cutOff);
    *useCompanion = !fourDigit;
    const QString yearText = twoDigits(year);
    return yearIndex == 0 ? yearText + separator + numbers[1] + separator + numbers[2]
                          : numbers[0] + separator + numbers[1] + separator + yearText;
  }

  // One separator, or two with a count of numbers other than three.
  if (numbers.size() != 2) {
    debug([&] { return QStringLiteral("SmartFormatter: (1 sep ignored) '%1'").arg(text); });
    return separators.size() == 2 ? joined : text;
  }
  if (numbers[0].size() > 2 || numbers[1].size() > 2) return joined;
  const bool yearFirst = format.startsWith(u'y');
  const bool yearLast = format.endsWith(u'y');
  if (!yearFirst && !yearLast) {
    debug([&] {
      return QStringLiteral(
                 "SmartFormatter: (1 sep) Could not determine year position in format '%1' for "
                 "year appending.")
          .arg(format);
    });
    return joined;
  }
  const qsizetype m = format.indexOf(u'm', 0, Qt::CaseInsensitive),
                  d = format.indexOf(u'd', 0, Qt::CaseInsensitive);
  int monthIndex;
  if (m >= 0 && d >= 0)
    monthIndex = m < d ? 0 : 1;
  else if (m >= 0)
    monthIndex = 0;
  else if (d >= 0)
    monthIndex = 1;
  else {
    debug([&] {
      return QStringLiteral(
                 "SmartFormatter: (1 sep) Could not determine month index from format '%1'. Year "
                 "not appended.")
          .arg(format);
    });
    return joined;
  }
  if (skipYearCalculation_) return joined;
  long long year = defaultYearForMonth(numbers[monthIndex].toLongLong());
  if (!fourDigit) year %= 100;
  return yearFirst ? twoDigits(year) + separator + joined : joined + separator + twoDigits(year);
}

bool SmartDateFormatter::parseChain(const QString& text, bool useCompanion,
                                    std::optional<DXCalendarDate>* value, QString* error) {
  if (text.isEmpty()) {
    if (error) error->clear();
    return false;
  }
  // The casual date reader; dates far in the past are more likely misreadings.
  std::optional<Date> casual;
  if (dateParser().getObjectValue(&casual, text, nullptr) && casual) {
    const bool tooOld = Date::now().timeIntervalSince(*casual) >= kCasualAgeLimit;
    debug([&] {
      return QStringLiteral("SmartFormatter: (Chrono formatter) '%1', didSucceed: %2")
          .arg(text)
          .arg(!tooOld);
    });
    if (!tooOld) {
      if (value) *value = converted(*casual);
      return true;
    }
  }
  if (dateStyle() == Style::none || timeStyle() == Style::none) {
    if (const auto found = tryParsingForDate(dateStyle() != Style::none, text)) {
      if (value) *value = converted(*found);
      return true;
    }
  }
  // Natural language for the whole configured form: the casual parser reads dates and
  // times together here.
  basis::Calendar calendar;
  calendar.setTimeZone(timeZone());
  const auto natural = CasualDateParser::casual().parse(text, false, false, Date::now(), calendar);
  debug([&] {
    return QStringLiteral("SmartFormatter: (AI formatter) '%1', format: %2, didSucceed: %3")
        .arg(text, oldStyleFormat(*this))
        .arg(!natural.empty());
  });
  if (!natural.empty()) {
    if (value) *value = converted(natural.front().start);
    return true;
  }
  const std::optional<Date> own =
      useCompanion ? formatterWithFourDigitYear().date(text) : date(text);
  debug([&] {
    return QStringLiteral("SmartFormatter: (%1 formatter) '%2', succeeded: %3")
        .arg(useCompanion ? QStringLiteral("custom") : QStringLiteral("super"), text)
        .arg(own.has_value());
  });
  if (own) {
    if (value) *value = converted(*own);
    return true;
  }
  return ignoreDateInputErrors_;
}

bool SmartDateFormatter::parseTime(const QString& text, std::optional<DXCalendarDate>* value,
                                   QString* error) {
  const bool military = isMilitaryTime(*this);
  int hint = military ? hintTwentyFourHour : ampmHint_;
  if (!military && hint == hintTwentyFourHour)
    hint = hintSourceHour_ < 12 ? hintMorning : hintAfternoon;

  QString am = amSymbol().toLower(), pm = pmSymbol().toLower();
  const QString language = basis::Locale::current().languageCode();
  if (language != u"ko" && language != u"ja" && language != u"zh") {
    am = am.left(1);
    pm = pm.left(1);
  }
  TimeScanner scanner(text);
  long long hour = 0, minute = 0;
  bool hourRead = false, leadingZero = false, ampmFound = false;
  const auto readDayPeriod = [&] {
    const QString letters = scanner.letters().toLower();
    if (letters.isEmpty()) return false;
    if (!am.isEmpty() && letters.startsWith(am)) {
      hint = hintMorning;
      ampmFound = true;
    } else if (!pm.isEmpty() && letters.startsWith(pm)) {
      hint = hintAfternoon;
      ampmFound = true;
    }
    return true;
  };
  const auto minuteOnlyRules = [&] {
    leadingZero = text.startsWith(u'0');
    if (leadingZero) hint = hintTwentyFourHour;
    if ((leadingZero && hour >= 10 && hour <= 59) ||
        (text.startsWith(QStringLiteral("00")) && hour != 0)) {
      minute = hour;
      hour = 0;
    }
  };
  const bool ampmFirst = isAMPMFirst(*this);
  bool lettersFound = false;
  if (ampmFirst) lettersFound = readDayPeriod();
  if (const auto first = scanner.integer()) {
    hour = *first;
    minute = scanner.integer().value_or(0);
    hourRead = true;
    if (!ampmFirst) lettersFound = readDayPeriod();
    if (!lettersFound) minuteOnlyRules();
    if ((leadingZero || ampmFound) && minute == 0) minute = scanner.integer().value_or(0);
  }
  if (hour > 99) {
    minute = hour % 100;
    hour /= 100;
  }

  bool afternoonApplied = false;
  if (hint == hintAfternoon) {
    if (hour < 12) hour += 12;
    afternoonApplied = true;
  } else if (hint == hintNone) {
    if (!localeUsesTwentyFourHourClock()) {
      if (hour < static_cast<long long>(minMorningHour_) || hour > 11) {
        if (hour < 12) hour += 12;
        afternoonApplied = true;
      } else {
        hint = hintMorning;
      }
    } else if (hour > 11) {
      afternoonApplied = true;
    } else {
      hint = hintMorning;
    }
  }
  if (hint == hintMorning && hour == 12) hour = 0;

  const DXCalendarDate baseDay = DXCalendarDate::calendarDateWithDate(
      hintDate_ ? hintDate_->asDateAsIs() : Date::now(), timeZone());
  const auto onBaseDay = [&](long long h, long long m) {
    return DXCalendarDate::dateWithYear(baseDay.yearOfCommonEra(), baseDay.monthOfYear(),
                                        baseDay.dayOfMonth(), h, m, 0, baseDay.timeZone());
  };
  const bool hasLetter =
      std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
  if ((military || leadingZero) && hourRead && !hasLetter && hour <= 23 && minute <= 59) {
    if (value) *value = onBaseDay(hour, minute);
    return true;
  }

  ChronoDateFormatter& parser = timeParser();
  if (hint == hintMorning || afternoonApplied)
    parser.setHintForNextParseAttempt(afternoonApplied ? ChronoDateFormatter::afternoon
                                                       : ChronoDateFormatter::morning);
  parser.setReferenceDate(hintDate_ ? std::optional<Date>(hintDate_->asDateAsIs()) : std::nullopt);
  std::optional<Date> found;
  if (parser.getObjectValue(&found, text, nullptr) && found) {
    const basis::Calendar current = basis::Calendar::current();
    if (value)
      *value = onBaseDay(current.component(basis::CalendarUnit::hour, *found),
                         current.component(basis::CalendarUnit::minute, *found));
    return true;
  }
  if (hourRead && hour < 24 && minute <= 59) {
    if (value) *value = onBaseDay(hour, minute);
    return true;
  }
  return parseChain(text, false, value, error);
}

std::optional<QString> SmartDateFormatter::stringForObjectValue(std::optional<Date> value) {
  if (!value) return std::nullopt;
  if (dateStyle() != Style::none) {
    const long long year =
        DXCalendarDate::calendarDateWithDate(*value, timeZone()).yearOfCommonEra();
    if (shouldOmitYearFor1800OrLess_ && year <= 1800) {
      const QString saved = dateFormat();
      setDateFormat(
          DateFormatter::dateFormatFromTemplate(QStringLiteral("Md"), locale()).value_or(saved));
      const auto text = RelativeDateFormatter::stringForObjectValue(value);
      setDateFormat(saved);
      return text;
    }
    const long long cutOff = twoDigitCutOffYear();
    if ((year < cutOff || year > cutOff + 99) && !isFourDigitYear(*this))
      return formatterWithFourDigitYear().stringForObjectValue(value);
  }
  return RelativeDateFormatter::stringForObjectValue(value);
}

double SmartDateFormatter::widthForDateFieldForDate(std::optional<Date> date,
                                                    const TextMeasurer& measure, double height) {
  const Date shown =
      date.value_or(DXCalendarDate::dateWithYear(2088, 12, 30, 22, 22, 0, timeZone()).asDateAsIs());
  const QString text = string(shown);
  return std::ceil(measure(text, height)) + 12 + 2;
}

} // namespace zentact

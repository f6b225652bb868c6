#include "VantoCore/Utilities/CasualDateParser.h"

#include "basis/text/Regex.h"

#include <algorithm>
#include <optional>

namespace zentact {

using basis::Calendar;
using basis::CalendarUnit;
using basis::Date;
using basis::DateComponents;
using basis::Regex;

namespace {

// One piece of text read: a day (with or without a time), a time alone, or an instant.
struct Piece {
  qsizetype index = 0;
  qsizetype length = 0;
  std::optional<DateComponents> day; // year, month, day
  bool yearWritten = false;
  std::optional<int> hour, minute, second;
  std::optional<Date> instant; // "now", "in 3 hours"
  qsizetype end() const { return index + length; }
};

constexpr Regex::Options kCaseless = Regex::CaseInsensitive;

const QStringList& monthNames() {
  static const QStringList names = {
      QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"), QStringLiteral("apr"),
      QStringLiteral("may"), QStringLiteral("jun"), QStringLiteral("jul"), QStringLiteral("aug"),
      QStringLiteral("sep"), QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
  return names;
}

const QString kMonthPattern = QStringLiteral(
    "(january|february|march|april|may|june|july|august|september|october|november|december|"
    "jan|feb|mar|apr|jun|jul|aug|sept|sep|oct|nov|dec)\\.?");

int monthNumber(const QString& name) {
  return int(monthNames().indexOf(name.left(3).toLower())) + 1;
}

long long widenedYear(long long year) {
  if (year >= 100) return year;
  return year <= 50 ? 2000 + year : 1900 + year;
}

std::optional<long long> countWord(const QString& word) {
  static const QStringList words = {
      QStringLiteral("one"),   QStringLiteral("two"),    QStringLiteral("three"),
      QStringLiteral("four"),  QStringLiteral("five"),   QStringLiteral("six"),
      QStringLiteral("seven"), QStringLiteral("eight"),  QStringLiteral("nine"),
      QStringLiteral("ten"),   QStringLiteral("eleven"), QStringLiteral("twelve")};
  const QString lower = word.toLower();
  if (lower == u"a" || lower == u"an") return 1;
  const qsizetype index = words.indexOf(lower);
  if (index >= 0) return index + 1;
  bool ok = false;
  const long long value = word.toLongLong(&ok);
  return ok ? std::optional<long long>(value) : std::nullopt;
}

DateComponents dayOf(const Calendar& calendar, Date date) {
  DateComponents c = calendar.components(
      basis::CalendarUnits{CalendarUnit::year, CalendarUnit::month, CalendarUnit::day}, date);
  c.timeZone.reset();
  return c;
}

DateComponents dayFields(long long year, long long month, long long day) {
  DateComponents c;
  c.year = year;
  c.month = month;
  c.day = day;
  return c;
}

// A day that exists (no 31 April).
bool isValidDay(const Calendar& calendar, const DateComponents& day) {
  if (*day.month < 1 || *day.month > 12 || *day.day < 1) return false;
  const auto date = calendar.date(day);
  if (!date) return false;
  return calendar.component(CalendarUnit::day, *date) == *day.day;
}

class Reader {
public:
  Reader(const QString& text, Date reference, const Calendar& calendar)
      : text_(text), reference_(reference), calendar_(calendar), claimed_(text.size(), false) {}

  // Runs the expression over the text; `make` turns an unclaimed match into a piece.
  void read(const QString& pattern,
            const std::function<std::optional<Piece>(const basis::RegexMatch&)>& make) {
    const Regex regex(pattern, kCaseless);
    for (const basis::RegexMatch& match : regex.allMatches(text_)) {
      const basis::TextRange range = match.range();
      if (std::any_of(claimed_.begin() + range.location,
                      claimed_.begin() + range.location + range.length, [](bool c) { return c; }))
        continue;
      std::optional<Piece> piece = make(match);
      if (!piece) continue;
      piece->index = range.location;
      piece->length = range.length;
      std::fill(claimed_.begin() + range.location, claimed_.begin() + range.location + range.length,
                true);
      pieces_.push_back(*piece);
    }
  }

  QString group(const basis::RegexMatch& match, int n) const { return match.captured(text_, n); }
  const QString& text() const { return text_; }
  Date reference() const { return reference_; }
  const Calendar& calendar() const { return calendar_; }
  std::vector<Piece>& pieces() { return pieces_; }

  Piece dayPiece(Date date) const {
    Piece piece;
    piece.day = dayOf(calendar_, date);
    return piece;
  }
  Piece shiftedDay(long long days) const {
    return dayPiece(
        calendar_.dateByAdding(CalendarUnit::day, days, reference_).value_or(reference_));
  }

private:
  const QString& text_;
  Date reference_;
  const Calendar& calendar_;
  std::vector<bool> claimed_;
  std::vector<Piece> pieces_;
};

void readDates(Reader& r) {
  const Calendar& calendar = r.calendar();
  const long long referenceYear = calendar.component(CalendarUnit::year, r.reference());
  const auto dated = [&](long long year, long long month, long long day,
                         bool yearWritten) -> std::optional<Piece> {
    const DateComponents fields = dayFields(year, month, day);
    if (!isValidDay(calendar, fields)) return std::nullopt;
    Piece piece;
    piece.day = fields;
    piece.yearWritten = yearWritten;
    return piece;
  };

  // 2024-03-15, 2024/3/15
  r.read(QStringLiteral("\\b(\\d{4})([-/.])(\\d{1,2})\\2(\\d{1,2})(?![\\d:])"),
         [&](const basis::RegexMatch& m) {
           return dated(r.group(m, 1).toLongLong(), r.group(m, 3).toLongLong(),
                        r.group(m, 4).toLongLong(), true);
         });
  // 15 March 2025, 15th of Mar
  r.read(QStringLiteral("\\b(\\d{1,2})(?:st|nd|rd|th)?\\s*(?:of\\s+)?") + kMonthPattern +
             QStringLiteral("(?![a-z])(?:,?\\s*(\\d{4}|\\d{2})(?![:.\\d]))?"),
         [&](const basis::RegexMatch& m) {
           const QString year = r.group(m, 3);
           return dated(year.isNull() ? referenceYear : widenedYear(year.toLongLong()),
                        monthNumber(r.group(m, 2)), r.group(m, 1).toLongLong(), !year.isNull());
         });
  // March 15, Mar 15th, 2025
  r.read(
      QStringLiteral("\\b") + kMonthPattern +
          QStringLiteral("\\s*(\\d{1,2})(?:st|nd|rd|th)?(?![:.\\d])(?:,?\\s*(\\d{4})(?![:.\\d]))?"),
      [&](const basis::RegexMatch& m) {
        const QString year = r.group(m, 3);
        return dated(year.isNull() ? referenceYear : year.toLongLong(), monthNumber(r.group(m, 1)),
                     r.group(m, 2).toLongLong(), !year.isNull());
      });
  // 15.3.2025 (day first), 3/15/2025 (month first), 15/3, 3-15
  // (not "9.30pm", a time); with hyphens only day, month and a four-digit year, since
  // "27-3-15" may as well be year first.
  r.read(QStringLiteral("(?<![\\d./:-])(\\d{1,2})(?:([./"
                        "])(\\d{1,2})(?:\\2(\\d{4}|\\d{1,2}))?|(-)(\\d{1,2})-(\\d{4}))"
                        "\\.?(?![\\d/:-])(?!\\s*[ap]\\.?m?\\.?(?![a-z]))"),
         [&](const basis::RegexMatch& m) -> std::optional<Piece> {
           const bool hyphens = !r.group(m, 5).isNull();
           const long long first = r.group(m, 1).toLongLong();
           const long long second = r.group(m, hyphens ? 6 : 3).toLongLong();
           const bool dayFirst = r.group(m, 2) == u".";
           long long month = dayFirst ? second : first, day = dayFirst ? first : second;
           if (month > 12 && day <= 12) std::swap(month, day);
           const QString year = r.group(m, hyphens ? 7 : 4);
           return dated(year.isNull() ? referenceYear : widenedYear(year.toLongLong()), month, day,
                        !year.isNull());
         });
  // Day words; the longer phrases first.
  r.read(QStringLiteral("\\b(?:the\\s+)?day\\s+after\\s+tomorrow\\b"),
         [&](const basis::RegexMatch&) { return std::optional<Piece>(r.shiftedDay(2)); });
  r.read(QStringLiteral("\\b(?:the\\s+)?day\\s+before\\s+yesterday\\b"),
         [&](const basis::RegexMatch&) { return std::optional<Piece>(r.shiftedDay(-2)); });
  r.read(QStringLiteral("\\b(today|tonight|tomorrow|tmrw?|yesterday)\\b"),
         [&](const basis::RegexMatch& m) {
           const QString word = r.group(m, 1).toLower();
           Piece piece = r.shiftedDay(word == u"yesterday"                              ? -1
                                      : (word.startsWith(u"tm") || word == u"tomorrow") ? 1
                                                                                        : 0);
           if (word == u"tonight") piece.hour = 20, piece.minute = 0;
           return std::optional<Piece>(piece);
         });
  // Weekdays.
  r.read(QStringLiteral("\\b(?:(next|last|this|coming|past)\\s+)?"
                        "(sunday|monday|tuesday|wednesday|thursday|friday|saturday|"
                        "sun|mon|tues|tue|wed|thurs|thur|thu|fri|sat)\\b\\.?"),
         [&](const basis::RegexMatch& m) {
           static const QStringList days = {QStringLiteral("sun"), QStringLiteral("mon"),
                                            QStringLiteral("tue"), QStringLiteral("wed"),
                                            QStringLiteral("thu"), QStringLiteral("fri"),
                                            QStringLiteral("sat")};
           const long long wanted = days.indexOf(r.group(m, 2).left(3).toLower()) + 1;
           const long long today = calendar.component(CalendarUnit::weekday, r.reference());
           const QString modifier = r.group(m, 1).toLower();
           long long shift = ((wanted - today) % 7 + 7) % 7;
           if (modifier == u"next" && shift == 0) shift = 7;
           if (modifier == u"last" || modifier == u"past") shift = shift == 0 ? -7 : shift - 7;
           return std::optional<Piece>(r.shiftedDay(shift));
         });
}

void readSpans(Reader& r, bool readsDates) {
  r.read(QStringLiteral("\\b(in\\s+)?(\\d+|an?|one|two|three|four|five|six|seven|eight|nine|ten|"
                        "eleven|twelve)\\s+"
                        "(minutes?|mins?|hours?|hrs?|days?|weeks?|wks?|months?|years?|yrs?)"
                        "(?:\\s+(ago|later|from\\s+now|hence))?\\b"),
         [&](const basis::RegexMatch& m) -> std::optional<Piece> {
           const QString suffix = r.group(m, 4).toLower();
           if (r.group(m, 1).isNull() && suffix.isNull()) return std::nullopt;
           const auto count = countWord(r.group(m, 2));
           if (!count) return std::nullopt;
           const long long amount = suffix == u"ago" ? -*count : *count;
           const QString unitWord = r.group(m, 3).toLower();
           const CalendarUnit unit = unitWord.startsWith(u"mi")   ? CalendarUnit::minute
                                     : unitWord.startsWith(u"h")  ? CalendarUnit::hour
                                     : unitWord.startsWith(u"d")  ? CalendarUnit::day
                                     : unitWord.startsWith(u"w")  ? CalendarUnit::weekOfYear
                                     : unitWord.startsWith(u"mo") ? CalendarUnit::month
                                                                  : CalendarUnit::year;
           const Date moved =
               r.calendar().dateByAdding(unit, amount, r.reference()).value_or(r.reference());
           if (unit == CalendarUnit::minute || unit == CalendarUnit::hour) {
             Piece piece;
             piece.instant = moved;
             return piece;
           }
           if (!readsDates) return std::nullopt;
           return r.dayPiece(moved);
         });
}

void readTimes(Reader& r) {
  const auto timed = [](long long hour, long long minute,
                        long long second) -> std::optional<Piece> {
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    Piece piece;
    piece.hour = int(hour);
    piece.minute = int(minute);
    piece.second = int(second);
    return piece;
  };
  // 3pm, 3:30 p.m., 11a
  r.read(
      QStringLiteral(
          "\\b(\\d{1,2})(?:[:.](\\d{2}))?(?::(\\d{2}))?\\s*(a\\.?m\\.?|p\\.?m\\.?|a|p)(?![a-z])"),
      [&](const basis::RegexMatch& m) -> std::optional<Piece> {
        long long hour = r.group(m, 1).toLongLong();
        if (hour < 1 || hour > 12) return std::nullopt;
        const bool pm = r.group(m, 4).startsWith(u'p', Qt::CaseInsensitive);
        if (hour == 12) hour = 0;
        if (pm) hour += 12;
        return timed(hour, r.group(m, 2).toLongLong(), r.group(m, 3).toLongLong());
      });
  // 15:30, 9:05:10
  r.read(QStringLiteral("\\b(\\d{1,2}):(\\d{2})(?::(\\d{2}))?(?!\\d)"),
         [&](const basis::RegexMatch& m) {
           return timed(r.group(m, 1).toLongLong(), r.group(m, 2).toLongLong(),
                        r.group(m, 3).toLongLong());
         });
  r.read(QStringLiteral("\\b(noon|midday|midnight)\\b"), [&](const basis::RegexMatch& m) {
    return timed(r.group(m, 1).toLower() == u"midnight" ? 0 : 12, 0, 0);
  });
  // "at 5": the hour alone.
  r.read(QStringLiteral("\\b(?:at|@)\\s*(\\d{1,2})\\b(?![:.\\d])"),
         [&](const basis::RegexMatch& m) { return timed(r.group(m, 1).toLongLong(), 0, 0); });
}

} // namespace

const CasualDateParser& CasualDateParser::casual() {
  static const CasualDateParser parser(true);
  return parser;
}

const CasualDateParser& CasualDateParser::timeOnly() {
  static const CasualDateParser parser(false);
  return parser;
}

std::vector<CasualDateParser::Result> CasualDateParser::parse(
    const QString& text, bool timeOnlyFlag, bool dateOnlyFlag, Date reference,
    const Calendar& calendar, const RefinementFilter& filter) const {
  const bool readsDates = readsDates_ && !timeOnlyFlag;
  const bool readsTimes = !dateOnlyFlag;
  Reader reader(text, reference, calendar);
  if (readsDates) {
    reader.read(QStringLiteral("\\bnow\\b"), [&](const basis::RegexMatch&) {
      Piece piece;
      piece.instant = reference;
      return std::optional<Piece>(piece);
    });
    readDates(reader);
  }
  readSpans(reader, readsDates);
  // Dates only still takes the time written next to a date; a time alone names no date.
  readTimes(reader);

  std::vector<Piece> pieces = reader.pieces();
  std::sort(pieces.begin(), pieces.end(),
            [](const Piece& a, const Piece& b) { return a.index < b.index; });
  const auto skipped = [&](Refinement step) { return filter && filter(step); };

  // A day and a time written next to each other make one moment.
  if (!skipped(Refinement::mergeDateAndTime)) {
    static const Regex connector(QStringLiteral("^\\s*(?:,|at|@|on)?\\s*$"), kCaseless);
    std::vector<Piece> merged;
    for (const Piece& piece : pieces) {
      if (!merged.empty()) {
        Piece& last = merged.back();
        const bool lastIsDay = last.day && !last.hour;
        const bool lastIsTime = !last.day && !last.instant && last.hour;
        const bool isDay = piece.day && !piece.hour;
        const bool isTime = !piece.day && !piece.instant && piece.hour;
        if (((lastIsDay && isTime) || (lastIsTime && isDay)) &&
            connector.matchesEntirely(
                QStringView(text).mid(last.end(), piece.index - last.end()))) {
          if (isTime) {
            last.hour = piece.hour, last.minute = piece.minute, last.second = piece.second;
          } else {
            last.day = piece.day;
            last.yearWritten = piece.yearWritten;
          }
          last.length = piece.end() - last.index;
          continue;
        }
      }
      merged.push_back(piece);
    }
    pieces = std::move(merged);
  }

  std::vector<Result> results;
  const double twoHundredYears = 73000.0 * 86400.0;
  for (const Piece& piece : pieces) {
    Result result;
    result.index = piece.index;
    result.length = piece.length;
    if (piece.instant) {
      if (!readsTimes && !piece.day) {
        // "in 2 hours" names a moment, not a date.
        continue;
      }
      result.start = *piece.instant;
      result.hasTime = true;
    } else {
      if (piece.day && !readsDates) continue;
      if (!piece.day && !readsTimes) continue;
      DateComponents fields = piece.day ? *piece.day : dayOf(calendar, reference);
      result.hasTime = piece.hour.has_value();
      fields.hour = result.hasTime ? *piece.hour : 12;
      fields.minute = result.hasTime ? piece.minute.value_or(0) : 0;
      fields.second = result.hasTime ? piece.second.value_or(0) : 0;
      const auto date = calendar.date(fields);
      if (!date) continue;
      result.start = *date;
      if (piece.yearWritten && !skipped(Refinement::yearRemoval) &&
          reference.timeIntervalSince(result.start) >= twoHundredYears)
        continue;
    }
    results.push_back(result);
  }
  return results;
}

} // namespace zentact

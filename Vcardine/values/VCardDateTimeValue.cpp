#include "Vcardine/values/VCardDateTimeValue.h"

#include "Vcardine/VCardText.h"

#include <cmath>

namespace zentact::vcard {

namespace {

bool isDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

// The proleptic Gregorian date of a day count since 1970-01-01.
void civilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  y = int((long long)yoe + era * 400 + (m <= 2));
}

} // namespace

std::shared_ptr<VCardDateTimeValue> VCardDateTimeValue::valueWithType(const QString& type) {
  auto v = std::make_shared<VCardDateTimeValue>();
  v->m_type = type;
  return v;
}

std::shared_ptr<VCardDateTimeValue> VCardDateTimeValue::valueWithDate(
    std::optional<basis::Date> date) {
  if (!date) return nullptr;
  auto v = valueWithType(QStringLiteral("timestamp"));
  const double unix = std::floor(date->unixTime());
  long long days = (long long)std::floor(unix / 86400.0);
  long long secs = (long long)unix - days * 86400;
  int y, m, d;
  civilFromDays(days, y, m, d);
  VCardDateComponents c;
  c.year = y;
  c.month = m;
  c.day = d;
  c.hour = int(secs / 3600);
  c.minute = int(secs / 60 % 60);
  c.second = int(secs % 60);
  c.zone = VCardTimeZone::universal();
  v->m_comps = c;
  return v;
}

std::optional<int> VCardDateTimeValue::scanNumberFromString(QStringView& text, int numDigits,
                                                            bool allowOmission) {
  const QStringView marker = numDigits == 4 ? u"--" : u"-";
  if (allowOmission && text.startsWith(marker)) {
    text = text.sliced(marker.size());
    return std::nullopt;
  }
  bool separatorRemoved = false;
  QStringView rest = text;
  if (!rest.isEmpty() && !isDigit(rest[0])) {
    rest = rest.sliced(1);
    separatorRemoved = true;
  }
  int count = 0;
  while (count < numDigits && count < rest.size() && isDigit(rest[count])) ++count;
  if (count >= 1 && (separatorRemoved || count == numDigits)) {
    int value = 0;
    for (int i = 0; i < count; ++i) value = value * 10 + (rest[i].unicode() - u'0');
    text = rest.mid(count);
    return value;
  }
  // The field is absent; a removed separator stays removed.
  text = rest;
  return std::nullopt;
}

void VCardDateTimeValue::parseDate(QStringView& text, VCardDateComponents& comps) {
  auto year = scanNumberFromString(text, 4, true);
  if (year) comps.year = year;
  auto month = scanNumberFromString(text, 2, !year);
  if (month) comps.month = month;
  auto day = scanNumberFromString(text, 2, false);
  if (day) comps.day = day;
}

void VCardDateTimeValue::parseTime(QStringView& text, VCardDateComponents& comps) {
  auto next = [&]() { return text.isEmpty() ? QChar() : text[0]; };
  auto hour = scanNumberFromString(text, 2, true);
  if (hour) comps.hour = hour;
  std::optional<int> minute;
  if (!(next() == u'+' || next() == u'Z' || (hour && next() == u'-'))) {
    minute = scanNumberFromString(text, 2, !hour);
    if (minute) comps.minute = minute;
  }
  if (!(next() == u'+' || next() == u'Z' || (next() == u'-' && (hour || minute)))) {
    if (auto second = scanNumberFromString(text, 2, false)) comps.second = second;
  }
  if (next() == u'Z') {
    comps.zone = VCardTimeZone::universal();
    return;
  }
  if (text.size() >= 3 && (next() == u'+' || next() == u'-')) {
    const bool negative = next() == u'-';
    text = text.sliced(1);
    auto hours = scanNumberFromString(text, 2, false);
    std::optional<int> minutes = 0;
    if (!text.isEmpty()) minutes = scanNumberFromString(text, 2, false);
    if (hours && minutes) {
      int seconds = *hours * 3600 + *minutes * 60;
      comps.zone = VCardTimeZone::fixed(negative ? -seconds : seconds);
    }
  }
}

bool VCardDateTimeValue::parse(const QString& text, int, VCardDateFormatter&) {
  QString type = m_type;
  QStringView t = text;
  if (type.isEmpty() || type == u"date-and-or-time") {
    if (t.startsWith(u'T')) {
      type = QStringLiteral("time");
      t = t.sliced(1);
    } else if (t.contains(u'T')) {
      type = QStringLiteral("date-time");
    } else {
      type = QStringLiteral("date");
    }
  }
  VCardDateComponents comps;
  if (type == u"time") {
    parseTime(t, comps);
  } else if (type == u"date-time" || type == u"timestamp") {
    qsizetype split = t.indexOf(u'T');
    if (split < 0) split = t.indexOf(u' ');
    if (split < 0) {
      m_comps = VCardDateComponents();
      return false;
    }
    QStringView datePart = t.left(split), timePart = t.mid(split + 1);
    parseDate(datePart, comps);
    parseTime(timePart, comps);
  } else {
    parseDate(t, comps);
  }
  m_comps = comps;
  return true;
}

QString VCardDateTimeValue::dateFormatForVersion(int version) const {
  const auto& c = m_comps;
  QString date;
  if (c.year && c.month && c.day)
    date = version == 3 ? u"yyyy-MM-dd"_qs : u"yyyyMMdd"_qs;
  else if (c.year && c.month && !c.day)
    date = u"yyyy-MM"_qs;
  else if (c.year && !c.month && !c.day)
    date = u"yyyy"_qs;
  else if (!c.year && c.month && c.day)
    date = u"--MMdd"_qs;
  else if (!c.year && c.month && !c.day)
    date = u"--MM"_qs;
  else if (!c.year && !c.month && c.day)
    date = u"---dd"_qs;
  QString time;
  if (c.hour && c.minute && c.second)
    time = version == 3 ? u"HH:mm:ss"_qs : u"HHmmss"_qs;
  else if (c.hour && c.minute && !c.second)
    time = u"HHmm"_qs;
  else if (c.hour && !c.minute && !c.second)
    time = u"HH"_qs;
  else if (!c.hour && c.minute && c.second)
    time = u"-mmss"_qs;
  else if (!c.hour && c.minute && !c.second)
    time = u"-mm"_qs;
  else if (!c.hour && !c.minute && c.second)
    time = u"--ss"_qs;
  QString pattern = date;
  if (!time.isEmpty()) {
    if (!date.isEmpty() || m_type == u"date-and-or-time") pattern += u"'T'";
    pattern += time;
  }
  if (c.zone) {
    if (c.zone->utc)
      pattern += u"'Z'";
    else
      pattern += version == 4 ? u"Z" : u"ZZZZZ";
  }
  return pattern;
}

void VCardDateTimeValue::generate(QString& out, int version, VCardDateFormatter& formatter) const {
  formatter.setDateFormat(dateFormatForVersion(version));
  formatter.setTimeZone(m_comps.zone);
  VCardDateComponents fields = m_comps;
  // Without a year, 2000 (a leap year) keeps 29 February; the pattern hides the year.
  if (!fields.year && fields.month && fields.day) fields.year = 2000;
  out += formatter.stringFromFields(fields);
}

QString VCardUTCOffsetValue::type() const {
  return QStringLiteral("utc-offset");
}

bool VCardUTCOffsetValue::parse(const QString& text, int, VCardDateFormatter&) {
  qsizetype i = 0;
  while (i < text.size() && text::isWhitespaceOrLineBreak(text[i].unicode())) ++i;
  qsizetype signStart = i;
  while (i < text.size() && !isDigit(text[i])) ++i;
  const QStringView sign = QStringView(text).mid(signStart, i - signStart);
  auto readInt = [&](qsizetype& pos, int* taken) -> std::optional<int> {
    while (pos < text.size() && text[pos] == u':') ++pos;
    qsizetype start = pos;
    long long v = 0;
    while (pos < text.size() && isDigit(text[pos])) {
      v = std::min<long long>(v * 10 + (text[pos].unicode() - u'0'), 1000000000);
      ++pos;
    }
    if (taken) *taken = int(pos - start);
    if (pos == start) return std::nullopt;
    return int(v);
  };
  int taken = 0;
  const int first = readInt(i, &taken).value_or(0);
  int hours, minutes;
  if (taken == 4 && !text.contains(u':')) {
    hours = first / 100;
    minutes = first % 100;
  } else {
    hours = first;
    minutes = readInt(i, nullptr).value_or(0);
  }
  long long offset = (long long)hours * 3600 + (long long)minutes * 60;
  if (sign == u"-") offset = -offset;
  m_offset = int(std::clamp<long long>(offset, INT32_MIN, INT32_MAX));
  return true;
}

void VCardUTCOffsetValue::generate(QString& out, int version, VCardDateFormatter&) const {
  out += m_offset < 0 ? u'-' : u'+';
  const long long a = std::llabs((long long)m_offset);
  const int h = int(a / 3600), m = int(a / 60 % 60);
  auto two = [&](int v) {
    if (v < 10) out += u'0';
    out += QString::number(v);
  };
  two(h);
  if (version != 4) out += u':';
  two(m);
}

} // namespace zentact::vcard

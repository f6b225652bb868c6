#include "Vcardine/VCardDateFormatter.h"

#include <charconv>
#include <cstdlib>

namespace zentact::vcard {

namespace {

void appendNumber(QString& out, int value, int width) {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, std::abs(value));
  int len = int(r.ptr - buf);
  if (value < 0) out += u'-';
  for (int i = len; i < width; ++i) out += u'0';
  out += QLatin1StringView(buf, len);
}

void appendOffset(QString& out, int seconds, bool withColon, bool zForZero) {
  if (zForZero && seconds == 0) {
    out += u'Z';
    return;
  }
  out += seconds < 0 ? u'-' : u'+';
  int a = std::abs(seconds);
  appendNumber(out, a / 3600, 2);
  if (withColon) out += u':';
  appendNumber(out, (a / 60) % 60, 2);
}

} // namespace

QString VCardDateFormatter::stringFromFields(const VCardDateComponents& f) const {
  QString out;
  const QString& p = pattern_;
  const int offset = zone_ && !zone_->utc ? zone_->offsetSeconds : 0;
  for (qsizetype i = 0; i < p.size();) {
    QChar c = p[i];
    if (c == u'\'') {
      qsizetype j = i + 1;
      if (j < p.size() && p[j] == u'\'') {
        out += u'\'';
        i += 2;
        continue;
      }
      while (j < p.size() && p[j] != u'\'') out += p[j++];
      i = j + 1;
      continue;
    }
    qsizetype j = i;
    while (j < p.size() && p[j] == c) ++j;
    const qsizetype run = j - i;
    switch (c.unicode()) {
      case u'y':
        appendNumber(out, f.year.value_or(2000), run == 2 ? 2 : int(run));
        break;
      case u'M':
        appendNumber(out, f.month.value_or(1), int(run));
        break;
      case u'd':
        appendNumber(out, f.day.value_or(1), int(run));
        break;
      case u'H':
        appendNumber(out, f.hour.value_or(0), int(run));
        break;
      case u'm':
        appendNumber(out, f.minute.value_or(0), int(run));
        break;
      case u's':
        appendNumber(out, f.second.value_or(0), int(run));
        break;
      case u'Z':
        if (run >= 5)
          appendOffset(out, offset, true, true);
        else
          appendOffset(out, offset, false, false);
        break;
      default:
        out += QStringView(p).mid(i, run);
    }
    i = j;
  }
  return out;
}

} // namespace zentact::vcard

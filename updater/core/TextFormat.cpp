#include "updater/core/TextFormat.h"

namespace zentact {

QString formatWithObjects(const QString& format, const QStringList& arguments) {
  QString text;
  text.reserve(format.size());
  qsizetype next = 0;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    if (c != u'%' || i + 1 >= format.size()) {
      text += c;
      continue;
    }
    if (format[i + 1] == u'%') {
      text += u'%';
      ++i;
      continue;
    }
    if (format[i + 1] == u'@') {
      if (next < arguments.size()) {
        text += arguments[next++];
        ++i;
      } else {
        text += c;
      }
      continue;
    }
    // "%<n>$@": a positional place.
    qsizetype j = i + 1;
    qsizetype position = 0;
    while (j < format.size() && format[j].isDigit() && format[j].unicode() < 128) {
      position = position * 10 + (format[j].unicode() - u'0');
      ++j;
    }
    if (j > i + 1 && j + 1 < format.size() && format[j] == u'$' && format[j + 1] == u'@' && position >= 1 &&
        position <= arguments.size()) {
      text += arguments[position - 1];
      i = j + 1;
      continue;
    }
    text += c;
  }
  return text;
}

} // namespace zentact

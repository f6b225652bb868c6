// The invitation footer: the block of an event description that holds the joining
// instructions, framed by rows of decoration characters or of underscores.

#include "Confluxa/ConferenceDetector.h"

#include "basis/text/Graphemes.h"

namespace zentact {

using Type = ConferenceData::ConferenceType;

namespace {

std::optional<QString> withoutDecoration(const QString& text) {
  // Rows like "-::~:~::~:~…::-"; every "::" goes with them.
  static const auto decoration =
      basis::Regex::tryCompile(QStringLiteral(R"re((\=)?(\-)?(\:(\:)?(\:)?\~)*\:\:(\=)?(\-)?)re"));
  if (!decoration) return std::nullopt;
  QString result = decoration->replacing(text, QString());
  qsizetype start = 0, end = result.size();
  const auto isLineBreak = [](QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) ||
           c == QChar(0x2029) || c == QChar(0x0085) || c == QChar(0x000B) || c == QChar(0x000C);
  };
  while (start < end && isLineBreak(result.at(start))) ++start;
  while (end > start && isLineBreak(result.at(end - 1))) --end;
  result = result.mid(start, end - start);
  result.remove(QStringLiteral("Do not edit this section of the description.\n\n"));
  return QLatin1Char('\n') + result + QLatin1Char('\n');
}

// The lines between the line of the first start marker and the line of the last end
// marker. Positions count user-perceived characters: "\r\n" is one character of its own
// and no line break here.
std::optional<QString> delimitedBlock(const QString& text, QStringView startMarker,
                                      QStringView endMarker) {
  const auto graphemes = basis::graphemeRanges(text);
  const auto at = [&](size_t i) {
    return QStringView(text).mid(graphemes[i].location, graphemes[i].length);
  };
  const auto find = [&](QStringView what, size_t from) -> std::optional<size_t> {
    for (size_t i = from; i < graphemes.size(); ++i)
      if (at(i) == what) return i;
    return std::nullopt;
  };
  const auto findLast = [&](QStringView what, size_t from, size_t to) -> std::optional<size_t> {
    for (size_t i = to; i > from; --i)
      if (at(i - 1) == what) return i - 1;
    return std::nullopt;
  };
  const QStringView lineBreak = u"\n";
  const auto start = find(startMarker, 0);
  if (!start) return std::nullopt;
  const auto j = find(lineBreak, *start);
  if (!j) return std::nullopt;
  const auto k = findLast(endMarker, *j + 1, graphemes.size());
  if (!k) return std::nullopt;
  const auto m = findLast(lineBreak, 0, *k + 1);
  if (!m) return std::nullopt;
  const qsizetype from = graphemes[*j].location;
  const qsizetype to = graphemes[*m].location;
  return QLatin1Char('\n') + text.mid(from, to - from) + QLatin1Char('\n');
}

} // namespace

std::optional<QString> ConferenceDetector::extractFooterText(const QString& text) {
  if (text.trimmed().isEmpty()) return std::nullopt;
  // The shared detector's cache, whichever detector this is.
  const auto conference = shared().detect(text);
  if (!conference) return std::nullopt;
  switch (conference->type()) {
    case Type::zoom:
    case Type::googleMeet:
      return withoutDecoration(text);
    case Type::teams:
      return delimitedBlock(text, u"_", u"_");
    case Type::faceTime:
      return delimitedBlock(text, u")", u"-");
    default:
      return text;
  }
}

} // namespace zentact

// Writing one property: header, parameters in a fixed order, value, folding.
#include "Vcardine/VCardProperty.h"

#include "Vcardine/VCardText.h"

namespace zentact::vcard {

namespace {

int parameterRank(const QString& name) {
  if (name == u"VALUE") return -3;
  if (name == u"ENCODING") return -2;
  if (name == u"TYPE") return -1;
  return 0;
}

// Folds a content line at 75 octets of UTF-8 (74 after the first physical line, which
// leaves room for the leading space), never inside a user-perceived character.
void appendFolded(QString& out, const QString& line) {
  const std::vector<qsizetype> bounds = text::graphemeBoundaries(line);
  qsizetype limit = 75;
  qsizetype lineStart = 0, octets = 0;
  bool first = true;
  auto flushLine = [&](qsizetype end) {
    if (!first) out += u' ';
    out += QStringView(line).mid(lineStart, end - lineStart);
    out += u"\r\n";
    first = false;
    limit = 74;
    lineStart = end;
    octets = 0;
  };
  for (size_t i = 0; i + 1 < bounds.size(); ++i) {
    const qsizetype n = text::utf8Length(line, bounds[i], bounds[i + 1]);
    if (octets > 0 && octets + n > limit) flushLine(bounds[i]);
    octets += n;
  }
  flushLine(line.size());
}

} // namespace

QStringList VCardProperty::parametersInSortOrder() const {
  QStringList names = m_parameterDict.keys();
  text::sortByRankThenOrdinal(names, parameterRank);
  return names;
}

void VCardProperty::generate(QString& out, int version, VCardDateFormatter& formatter) const {
  QString line;
  if (!m_group.isEmpty()) {
    line += m_group;
    line += u'.';
  }
  line += m_name;
  // Values are never written quoted-printable: one read that way is written as
  // plain UTF-8 text, so its ENCODING no longer applies. Text is always written as
  // UTF-8, so a CHARSET read with it (which named the bytes it came in) never does:
  // beside UTF-8 text, "CHARSET=Windows-1252" makes other readers garble it.
  const bool wasQuotedPrintable = m_value && m_value->quotedPrintable() &&
                                  valueOfParameterWithName(QStringLiteral("ENCODING"))
                                          .compare(u"quoted-printable", Qt::CaseInsensitive) == 0;
  for (const QString& name : parametersInSortOrder()) {
    if (name.compare(u"CHARSET", Qt::CaseInsensitive) == 0 ||
        (wasQuotedPrintable && name.compare(u"ENCODING", Qt::CaseInsensitive) == 0))
      continue;
    line += u';';
    m_parameterDict.value(name)->generate(line, version, formatter);
  }
  if (version == 2 && wasQuotedPrintable) {
    line += u';';
    VCardParameter::parameterWithName(QStringLiteral("CHARSET"), QStringLiteral("UTF-8"))
        ->generate(line, 2, formatter);
  }
  line += u':';
  if (m_value) m_value->generate(line, version, formatter);
  appendFolded(out, line);
  // Inline binary data of 2.1 ends with an empty line.
  if (version == 2 && valueOfParameterWithName(QStringLiteral("ENCODING"))
                              .compare(u"base64", Qt::CaseInsensitive) == 0)
    out += u"\r\n";
}

} // namespace zentact::vcard

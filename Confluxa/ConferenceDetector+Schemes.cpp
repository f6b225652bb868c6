// Scheme completion: invitations often write a meeting link without "https://", which
// the web-link extraction needs.

#include "Confluxa/ConferenceDetector.h"

namespace zentact {

namespace {

// A host and a path, not inside a word, an e-mail address or another link.
const std::optional<basis::Regex>& schemelessURLPattern() {
  static const auto expression = basis::Regex::tryCompile(
      QStringLiteral(
          R"re((?<![\p{L}\p{N}_@./:%?&=+#~\-])(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)+[a-z]{2,}/[^\s<>"]+)re"),
      basis::Regex::CaseInsensitive);
  return expression;
}

// A link that already has a scheme (or starts with "//").
const std::optional<basis::Regex>& explicitURIPattern() {
  static const auto expression = basis::Regex::tryCompile(
      QStringLiteral(R"re((?<![a-z0-9+.-])(?:[a-z][a-z0-9+.-]*:|//)[^\s<>"]+)re"),
      basis::Regex::CaseInsensitive);
  return expression;
}

} // namespace

std::optional<QString> ConferenceDetector::textByAddingSchemesToKnownHosts(const QString& text) {
  const auto& schemeless = schemelessURLPattern();
  const auto& explicitURI = explicitURIPattern();
  if (!schemeless || !explicitURI) return std::nullopt;
  const auto candidates = schemeless->allMatches(text);
  if (candidates.empty()) return std::nullopt;
  const auto explicitLinks = explicitURI->allMatches(text);

  QString result;
  result.reserve(text.size());
  qsizetype copied = 0;
  size_t j = 0;
  const QString https = QStringLiteral("https://");
  for (const auto& match : candidates) {
    const basis::TextRange range = match.range();
    // One forward pass over both sorted lists: skip the explicit links that end before
    // this candidate; one that starts at or before it contains it.
    bool insideExplicit = false;
    while (j < explicitLinks.size()) {
      const basis::TextRange link = explicitLinks[j].range();
      if (range.location < link.end()) {
        insideExplicit = link.location <= range.location;
        break;
      }
      ++j;
    }
    if (insideExplicit) continue;
    const QString candidate = text.mid(range.location, range.length);
    const auto url = basis::Url::fromString(https + candidate);
    if (!url) continue;
    const auto host = url->host();
    if (!host || conferenceTypes(*host).isEmpty()) continue;
    result += QStringView(text).mid(copied, range.location - copied);
    result += https;
    result += candidate;
    copied = range.end();
  }
  if (copied == 0) return std::nullopt;
  result += QStringView(text).mid(copied);
  return result;
}

} // namespace zentact

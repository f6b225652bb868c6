// The detection pipeline: the cache, the three forms of a text (as given, unfolded,
// with schemes completed), the scan of one form and the steps from links to a record.

#include "Confluxa/ConferenceDetector.h"

#include "Confluxa/ConferenceHosts.h"
#include "Confluxa/DetectionCache.h"
#include "basis/text/CaseMapping.h"
#include "basis/text/Graphemes.h"

namespace zentact {

using Type = ConferenceData::ConferenceType;
namespace hosts = conference_hosts;

namespace {

bool isTooShort(const QString& text) {
  return text.isEmpty() || basis::graphemeCount(text) < ConferenceDetector::kMinimumCharacters;
}

// Calendar files fold long lines as CRLF plus one blank or tab; other sources fold with
// any line break.
const basis::Regex& rfcFold() {
  static const basis::Regex expression(QStringLiteral("\r\n[ \t]"));
  return expression;
}
const basis::Regex& anyFold() {
  static const basis::Regex expression(QStringLiteral("(?:\r\n|\r|\n)[ \t]"));
  return expression;
}

// The text with the folds removed; none when nothing changed.
std::optional<QString> unfolded(const QString& text, const basis::Regex& fold) {
  QString result = fold.replacing(text, QString());
  if (result == text) return std::nullopt;
  return result;
}

bool containsICalendarContinuation(const QString& text) {
  // "\r\n " and "\r\n\t" contain "\n " and "\n\t".
  for (const char* sequence : {"\n ", "\r ", "\n\t", "\r\t"})
    if (text.contains(QLatin1String(sequence))) return true;
  return false;
}

QString joinString(const ConferenceData& conference) {
  return conference.joiningURL(QString(), false).absoluteString();
}

std::optional<QString> lowerHost(const basis::Url& url) {
  const auto host = url.host();
  if (!host) return std::nullopt;
  return basis::toLower(*host);
}

// A lazily computed text, evaluated at most once.
class LazyText {
public:
  explicit LazyText(std::function<std::optional<QString>()> make) : make_(std::move(make)) {}
  const std::optional<QString>& get() {
    if (!made_) {
      value_ = make_();
      made_ = true;
    }
    return value_;
  }

private:
  std::function<std::optional<QString>()> make_;
  std::optional<QString> value_;
  bool made_ = false;
};

} // namespace

ConferenceDetector::~ConferenceDetector() = default;

ConferenceDetector& ConferenceDetector::shared() {
  static ConferenceDetector detector;
  return detector;
}

std::optional<ConferenceData> ConferenceDetector::detect(const QString& text) {
  if (isTooShort(text)) return std::nullopt;
  if (auto cached = detectionCache_->entry(text)) return *cached;
  auto result = detectWithoutCache(text);
  detectionCache_->store(text, result);
  return result;
}

bool ConferenceDetector::hasCachedDetectionEntry(const QString& text) const {
  return detectionCache_->entry(text).has_value();
}

std::optional<ConferenceData> ConferenceDetector::cachedDetection(const QString& text) const {
  if (auto cached = detectionCache_->entry(text)) return *cached;
  return std::nullopt;
}

std::optional<ConferenceData> ConferenceDetector::detectWithoutCache(const QString& text) {
  if (isTooShort(text)) return std::nullopt;
  const bool continuation = containsICalendarContinuation(text);
  auto rfcUnfolded = std::make_shared<LazyText>(
      [&] { return continuation ? unfolded(text, rfcFold()) : std::nullopt; });
  auto fullyUnfolded = std::make_shared<LazyText>(
      [&] { return continuation ? unfolded(text, anyFold()) : std::nullopt; });

  // A: the text as given.
  if (auto found = detectConferenceData(
          text, [&] { return rfcUnfolded->get(); }, [&] { return fullyUnfolded->get(); }))
    return found;

  // B: every fold joined.
  const std::optional<QString> keptFull = fullyUnfolded->get();
  if (keptFull)
    if (auto found = scanConferenceData(*keptFull, true)) return found;

  // C: bare known hosts given a scheme.
  LazyText completedFull([&]() -> std::optional<QString> {
    return keptFull ? textByAddingSchemesToKnownHosts(*keptFull) : std::nullopt;
  });
  const QString& base = rfcUnfolded->get() ? *rfcUnfolded->get() : text;
  if (const auto completed = textByAddingSchemesToKnownHosts(base))
    if (auto found = detectConferenceData(
            *completed, [] { return std::optional<QString>(); },
            [&] { return completedFull.get(); }))
      return found;

  // D: the unfolded text with schemes completed.
  if (keptFull)
    if (const auto& completed = completedFull.get()) return scanConferenceData(*completed, true);
  return std::nullopt;
}

std::optional<ConferenceData> ConferenceDetector::detectConferenceData(
    const QString& text, const std::function<std::optional<QString>()>& rfcUnfoldedText,
    const std::function<std::optional<QString>()>& fullyUnfoldedText) {
  const auto first = scanConferenceData(text, true);
  if (!first) return std::nullopt;
  if (!isURLOnlyFormat(*first)) return first;

  // A URL-only record may be the front of a link that a fold cut short.
  std::optional<ConferenceData> candidate = first;
  QString candidateText = text;
  if (const auto rfc = rfcUnfoldedText()) {
    candidate = scanConferenceData(*rfc, true);
    candidateText = *rfc;
    if (candidate && !isURLOnlyFormat(*candidate)) return candidate;
  }
  const auto full = fullyUnfoldedText();
  if (full && *full != candidateText) {
    const auto unfoldedRecord = scanConferenceData(*full, true);
    if (unfoldedRecord && !isURLOnlyFormat(*unfoldedRecord)) {
      if (candidate && candidate->type() == unfoldedRecord->type() &&
          joinString(*unfoldedRecord).startsWith(joinString(*candidate)))
        return unfoldedRecord;
      if (scanConferenceData(candidateText, false)) return candidate;
      return unfoldedRecord;
    }
  }
  return candidate;
}

std::optional<ConferenceData> ConferenceDetector::scanConferenceData(const QString& text,
                                                                     bool includeURLOnlyFormats) {
  if (const auto quick = firstQuickConferenceURL(text))
    if (auto found = detectFromURLs({*quick}, text, includeURLOnlyFormats)) return found;
  if (auto found = detectFromURLs(extractURLs(text), text, includeURLOnlyFormats)) return found;
  return detectFromFullText(text);
}

QList<basis::Url> ConferenceDetector::extractURLs(const QString& text) {
  QList<basis::Url> urls;
  if (!urlExtractionPattern_) return urls;
  for (const auto& match : urlExtractionPattern_->allMatches(text))
    if (auto url = urlFromExtractedMatch(match.range(), text)) urls.append(*url);
  return urls;
}

std::optional<basis::Url> ConferenceDetector::urlFromExtractedMatch(basis::TextRange range,
                                                                    const QString& text) {
  QString link = text.mid(range.location, range.length);

  // Chinese texts run a sentence on after a link with full-width punctuation; only the
  // Feishu and DingTalk hosts, whose links are otherwise lost, are cut there.
  static const QString kFullWidthPunctuation = QStringLiteral("，。；！？、（）【】《》「」『』");
  for (qsizetype i = 0; i < link.size(); ++i) {
    if (!kFullWidthPunctuation.contains(link.at(i))) continue;
    const QString front = link.left(i);
    if (const auto url = basis::Url::fromString(front)) {
      const auto host = lowerHost(*url);
      if (host && (*host == hosts::kFeishu || *host == hosts::kDingTalk)) link = front;
    }
    break;
  }

  if (range.location > 0) {
    const QChar before = text.at(range.location - 1);
    if (before == QLatin1Char('\'')) {
      const qsizetype quote = link.indexOf(QLatin1Char('\''));
      if (quote >= 0) return basis::Url::fromString(link.left(quote));
    } else {
      static const QList<std::pair<QChar, QChar>> kPairs = {
          {QLatin1Char('('), QLatin1Char(')')}, {QLatin1Char('['), QLatin1Char(']')},
          {QLatin1Char('{'), QLatin1Char('}')}, {QChar(0x2018), QChar(0x2019)},
          {QChar(0x201C), QChar(0x201D)},
      };
      for (const auto& [open, close] : kPairs) {
        if (before != open) continue;
        // The link ends before the bracket that closes the one in front of it.
        int depth = 0;
        for (qsizetype i = 0; i < link.size(); ++i) {
          if (link.at(i) == open) {
            ++depth;
          } else if (link.at(i) == close) {
            if (depth == 0) {
              link.truncate(i);
              break;
            }
            --depth;
          }
        }
        break;
      }
    }
  }
  return basis::Url::fromString(link);
}

std::optional<ConferenceData> ConferenceDetector::detectFromURLs(const QList<basis::Url>& urls,
                                                                 const QString& originalText,
                                                                 bool includeURLOnlyFormats) {
  if (urls.isEmpty()) return std::nullopt;

  // Google's redirect links carry the real link in "q".
  for (const auto& url : urls) {
    const auto host = lowerHost(url);
    if (!host || !host->contains(hosts::kGoogleBase)) continue;
    const auto items = basis::UrlComponents::fromUrl(url, false).queryItems();
    if (!items) continue;
    std::optional<basis::Url> target;
    for (const auto& item : *items) {
      if (item.name != QLatin1String("q")) continue;
      if (item.value) target = basis::Url::fromString(*item.value);
      break;
    }
    if (!target) continue;
    const auto inner = detectFromURLs({*target}, target->absoluteString(), includeURLOnlyFormats);
    const auto targetHost = lowerHost(*target);
    if (targetHost && targetHost->contains(hosts::kGoogleBase)) {
      if (inner) return inner;
      continue;
    }
    const auto outer = detectFromURLs({*target}, originalText, includeURLOnlyFormats);
    if (inner && outer)
      return joinString(*inner).size() < joinString(*outer).size() ? outer : inner;
    if (inner) return inner;
    if (outer) return outer;
  }

  for (const auto& url : urls) {
    const auto host = lowerHost(url);
    if (!host) continue;
    const bool preferOriginalText = host->endsWith(hosts::kSafeLinks);
    for (const Type type : conferenceTypes(*host)) {
      auto found =
          detectConferenceData(type, url, url.absoluteString(), originalText, preferOriginalText);
      if (!found) continue;
      if (!includeURLOnlyFormats && isURLOnlyFormat(*found)) continue;
      return found;
    }
  }

  // Self-hosted BigBlueButton servers have no host of their own to look up.
  if (const auto link = detectBigBlueButtonURL(originalText))
    if (isAllowedBigBlueButtonFallbackHost(*link))
      return ConferenceData(*link, Type::bigBlueButton);
  return std::nullopt;
}

bool ConferenceDetector::isURLOnlyFormat(const ConferenceData& conference) {
  switch (conference.type()) {
    case Type::kMeet:
    case Type::eightByEight:
    case Type::signal:
    case Type::yandexTelemost:
    case Type::feishu:
    case Type::dingTalk:
      return true;
    case Type::uberConference: {
      const basis::Url link = conference.joiningURL(QString(), false);
      return isValidDialpadRoomURL(link) && !detectUberConferenceURL(link.absoluteString());
    }
    default:
      return false;
  }
}

bool ConferenceDetector::isAllowedBigBlueButtonFallbackHost(const basis::Url& url) {
  const auto host = lowerHost(url);
  if (!host) return true;
  const auto types = conferenceTypes(*host);
  return types.isEmpty() || types.contains(Type::bigBlueButton);
}

std::optional<ConferenceData> ConferenceDetector::detectFromFullText(const QString& text) {
  const QString lower = basis::toLower(text);
  if (lower.contains(QLatin1String("facetime")))
    if (const auto link = detectFacetimeURL(text)) return ConferenceData(*link, Type::faceTime);
  if (lower.contains(QLatin1String("apple")) && lower.contains(QLatin1String("event")))
    if (const auto link = detectAppleEventURL(text)) return ConferenceData(*link, Type::appleEvent);
  return std::nullopt;
}

} // namespace zentact

#include "DisplayAttributesValueTransformer.h"

#include "Fundex/AttributedStrings/TextAttributes.h"
#include "Fundex/Font/FontStringForm.h"
#include "VantoCore/Text/AttributedStyling.h"
#include "VantoCore/Text/FriendlyLinks.h"
#include "VantoCore/Utilities/MiscCategories+HTML.h"
#include "VantoCore/Utilities/MiscCategories+Links.h"
#include "Fundex/AttributedStrings/ArchivedText.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Shared/Utilities/NotesAutoLinkifier.h"
#include "ZentactModel/Store/AttributedTextCleanup.h"
#include "basis/links/LinkDetector.h"
#include "basis/text/CharacterSet.h"
#include "basis/text/Regex.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zentact {

namespace {

const QString kRawURL = QStringLiteral("rawURL");
const QString kForwardLabel = QStringLiteral("forwardLabel");
const QString kPreservesEdits = QStringLiteral("preservesEdits");
const QString kPresentationValues = QStringLiteral("presentationValues");

// Mail links are looked for only in notes at least this long.
constexpr qsizetype kShortestFriendlyLinkText = 4;
constexpr double kHTMLFontSize = 13.0;
constexpr double kPointSizeTolerance = 0.01;

QString trimmedText(const QString& text) {
  return basis::trimmed(text, basis::CharacterSet::whitespaceAndNewlines());
}

bool hasExplicitScheme(const QString& text) {
  static const basis::Regex regex(QStringLiteral("^[A-Za-z][A-Za-z0-9+\\-\\.]*:"));
  return regex.hasMatch(text);
}

bool isWebOrMailScheme(const std::optional<QString>& scheme) {
  const QString lower = scheme.value_or(QString()).toLower();
  return lower == QLatin1String("http") || lower == QLatin1String("https") ||
         lower == QLatin1String("mailto");
}

// Text shown for a link that only repeats its own target.
bool isPlainLinkText(const QString& text, const basis::Url& url) {
  if (!hasExplicitScheme(trimmedText(text))) return true;
  return isWebOrMailScheme(NotesAutoLinkifier::httpsUpgradedURL(url).scheme());
}

// The URL a person means by typing the text.
std::optional<basis::Url> typedTextURL(const QString& text) {
  QString trimmed = trimmedText(text);
  if (trimmed.isEmpty()) return std::nullopt;
  if (!hasExplicitScheme(trimmed)) trimmed.prepend(QStringLiteral("http://"));
  const auto url = basis::Url::fromString(trimmed);
  if (!url) return std::nullopt;
  return NotesAutoLinkifier::httpsUpgradedURL(*url);
}

// The text without the links autolinking added (no copy when there are none).
basis::AttributedString withoutAutoLinks(const basis::AttributedString& text) {
  std::vector<basis::TextRange> marked;
  text.enumerateAttribute(kAutoLinkMarkerAttribute, text.fullRange(),
                          [&](const basis::Value& value, basis::TextRange range, bool&) {
                            if (!value.isNull()) marked.push_back(range);
                          });
  if (marked.empty()) return text;
  basis::AttributedString copy = text;
  for (const basis::TextRange& range : marked) {
    copy.removeAttribute(kAutoLinkMarkerAttribute, range);
    copy.removeAttribute(kLinkAttribute, range);
  }
  return copy;
}

bool hasAnyLink(const basis::AttributedString& text) {
  bool found = false;
  text.enumerateAttribute(kLinkAttribute, text.fullRange(),
                          [&](const basis::Value& value, basis::TextRange, bool& stop) {
                            if (!value.isNull()) found = stop = true;
                          });
  return found;
}

const QStringList& systemWeightCodes() {
  static const QStringList codes{"r", "u", "t", "l", "m", "s", "b", "h", "k"};
  return codes;
}

QString normalizedFamily(const QString& family) {
  return trimmedText(family).toLower();
}

// Runs in the system's interface fonts follow the display size.
void normalizeSystemRunSizes(basis::AttributedString& text, double pointSize) {
  QSet<QString> systemFamilies;
  for (const auto weight : {fonts::SystemFontWeight::regular, fonts::SystemFontWeight::bold,
                            fonts::SystemFontWeight::semibold}) {
    const QString family = normalizedFamily(fonts::systemFont(pointSize, weight).family());
    if (!family.isEmpty()) systemFamilies.insert(family);
  }
  std::vector<std::pair<basis::TextRange, basis::Value>> resized;
  text.enumerateAttribute(
      kFontAttribute, text.fullRange(),
      [&](const basis::Value& value, basis::TextRange range, bool&) {
        const auto runFont = attributed::fontFromValue(value);
        if (!runFont) return;
        if (std::abs(runFont->pointSizeF() - pointSize) <= kPointSizeTolerance) return;
        const QString* stored = value.stringIf();
        const bool interfaceFont =
            stored && systemWeightCodes().contains(fonts::parseStringRepresentation(*stored).name);
        const QString family = normalizedFamily(runFont->family());
        if (!interfaceFont && (family.isEmpty() || !systemFamilies.contains(family))) return;
        QFont font = *runFont;
        font.setPointSizeF(pointSize);
        resized.emplace_back(range, attributed::fontValue(font));
      });
  for (const auto& [range, value] : resized) text.addAttribute(kFontAttribute, value, range);
}

struct Footer {
  basis::AttributedString body;
  std::optional<basis::AttributedString> footer;
};

// The invitation footer and whatever follows it are cut off together, so that storing,
// which puts the footer back at the end, loses nothing.
Footer splitMeetingFooter(const basis::AttributedString& text) {
  const QString plain = text.string();
  std::optional<QString> (*finder)(const QString&, basis::TextRange*) = nullptr;
  if (!extractGoogleHangoutsLink(plain).value_or(QString()).isEmpty()) {
    finder = &extractGoogleHangoutsFooterText;
  } else if (!extractZoomUsLink(plain).value_or(QString()).isEmpty()) {
    finder = &extractZoomUsFooterText;
  }
  if (!finder) return {text, std::nullopt};
  basis::TextRange range{basis::kNotFound, 0};
  if (!finder(plain, &range) || range.location == basis::kNotFound || range.location <= 0)
    return {text, std::nullopt};
  return {text.substring({0, range.location}),
          text.substring({range.location, text.length() - range.location})};
}

void markFriendlyLinks(basis::AttributedString& body, const QStringList& replaced,
                       const basis::Value::Dictionary& presentation, bool preservesEdits) {
  const QSet<QString> raw(replaced.begin(), replaced.end());
  if (raw.isEmpty()) return;
  struct Found {
    basis::TextRange range;
    QString rawURL;
    QString label;
  };
  std::vector<Found> found;
  body.enumerateAttribute(
      kLinkAttribute, body.fullRange(),
      [&](const basis::Value& value, basis::TextRange range, bool&) {
        const QString* link = value.stringIf();
        if (!link || !raw.contains(*link)) return;
        found.push_back({range, *link, body.string().mid(range.location, range.length)});
      });
  for (const Found& f : found) {
    body.addAttribute(kFriendlyLinkRestorationAttribute,
                      basis::Value::Dictionary{{kRawURL, f.rawURL},
                                               {kForwardLabel, f.label},
                                               {kPreservesEdits, preservesEdits},
                                               {kPresentationValues, presentation}},
                      f.range);
  }
}

} // namespace

DisplayAttributesValueTransformer::DisplayAttributesValueTransformer()
    : friendlyLinkDisplayStringProvider(
          [](const QString& link) { return displayStringForURLString(link); }) {}

void DisplayAttributesValueTransformer::configureForDisplayText(bool dynamicFontSizingEnabled) {
  makeFriendlyKnownDoviLinks = true;
  autoLinkDisplayLinks = true;
  autoLinkDisplayDataDetectors = true;
  normalizeStyledSystemRunPointSizesForDynamicFontSizing = dynamicFontSizingEnabled;
}

std::optional<basis::AttributedString> DisplayAttributesValueTransformer::transformedValue(
    const std::optional<basis::AttributedString>& value, bool logFailures,
    std::stop_token stop) const {
  if (!value || value->length() == 0) return value;
  basis::AttributedString text =
      attributedStringByRemovingInvalidParagraphAttributes(withoutAutoLinks(*value));

  Footer parts = stripMeetingFooter ? splitMeetingFooter(text) : Footer{text, std::nullopt};
  basis::AttributedString body = std::move(parts.body);

  if (convertHTMLToPlainText && containsHTML(body.string()) && !hasAnyLink(body)) {
    const basis::AttributedString converted =
        attributedStringByTurningHTMLToPlainTextUsingCoreTextUsingFontSize(body.string(),
                                                                           kHTMLFontSize, true);
    if (countOfAttributes(converted) > 0) {
      body = converted;
    } else {
      if (logFailures) logDetailed([] { return QStringLiteral("Failed transformation"); });
      body = basis::AttributedString(body.string());
    }
  }

  if (makeFriendlyKnownDoviLinks && body.length() >= kShortestFriendlyLinkText) {
    const auto presentation = friendlyLinkPresentationValues(linkFont, linkColor);
    const QStringList replaced = findAndReplaceKnownURLsToFriendlyLinks(
        body, linkFont, linkColor,
        [this](const QString& link) { return friendlyLinkDisplayStringProvider(link); });
    markFriendlyLinks(body, replaced, presentation, preservesEditedFriendlyLinkText);
  }

  const basis::Value defaultFont =
      font.value_or(attributed::fontValue(fonts::systemFont(fonts::systemFontSize())));
  addDefaultFont(body, defaultFont, color, isForDarkAppearance, removeTableBlocks);
  text = std::move(body);

  if (normalizeStyledSystemRunPointSizesForDynamicFontSizing) {
    if (const auto displayFont = attributed::fontFromValue(defaultFont))
      normalizeSystemRunSizes(text, displayFont->pointSizeF());
  }

  if ((autoLinkDisplayLinks || autoLinkDisplayDataDetectors) && text.length() > 0) {
    const qsizetype n = text.length();
    if (maximumAutoLinkedDisplayTextLength <= 0 || n < maximumAutoLinkedDisplayTextLength) {
      const auto links = NotesAutoLinkifier::scanLinks(text.string(), autoLinkDisplayLinks,
                                                       autoLinkDisplayDataDetectors, stop);
      NotesAutoLinkifier::applyDisplayLinks(links, text);
    } else {
      logInfo([n] {
        return QStringLiteral(
                   "edit: notes - skipping display linkification for large note (length: ") +
               QString::number(n) + QLatin1Char(')');
      });
    }
  }

  if (parts.footer && text.length() > 0) {
    text.addAttribute(kMeetingFooterRestorationAttribute, archivedAttributedString(*parts.footer),
                      text.fullRange());
  }
  return text;
}

std::optional<basis::AttributedString> DisplayAttributesValueTransformer::reverseTransformedValue(
    const std::optional<basis::AttributedString>& value) const {
  if (!value || value->length() == 0) return std::nullopt;
  basis::AttributedString w = *value;
  std::optional<basis::AttributedString> footer;
  w.enumerateAttribute(kMeetingFooterRestorationAttribute, w.fullRange(),
                       [&](const basis::Value& v, basis::TextRange, bool& stop) {
                         if (const QByteArray* data = v.dataIf()) {
                           if ((footer = unarchivedAttributedString(*data))) stop = true;
                         }
                       });
  w.removeAttribute(kMeetingFooterRestorationAttribute, w.fullRange());
  basis::AttributedString r = withoutAutoLinks(w);

  QList<basis::Value> defaultFonts;
  if (font) defaultFonts.append(*font);
  if (additionalFont) defaultFonts.append(*additionalFont);
  QList<basis::Value> specificColors;
  if (color) specificColors.append(*color);
  removeDefaultFonts(r, defaultFonts.isEmpty() ? std::nullopt : std::optional(defaultFonts), true,
                     specificColors, removeBackgroundColor, false);

  // Friendly links, last first so that a replacement never moves a range still to come.
  std::vector<std::pair<basis::TextRange, basis::Value>> records;
  r.enumerateAttribute(kFriendlyLinkRestorationAttribute, r.fullRange(),
                       [&](const basis::Value& v, basis::TextRange range, bool&) {
                         if (!v.isNull()) records.emplace_back(range, v);
                       });
  std::sort(records.begin(), records.end(),
            [](const auto& a, const auto& b) { return a.first.location > b.first.location; });
  for (const auto& [range, recordValue] : records) {
    basis::AttributedString piece = r.substring(range);
    piece.removeAttribute(kFriendlyLinkRestorationAttribute, piece.fullRange());
    const auto* record = recordValue.dictionaryIf();
    const basis::Value rawValue = record ? record->value(kRawURL) : basis::Value();
    const basis::Value labelValue = record ? record->value(kForwardLabel) : basis::Value();
    const QString* rawURL = rawValue.stringIf();
    const QString* label = labelValue.stringIf();
    if (rawURL && label) {
      std::optional<QHash<QString, QString>> frozen;
      if (record->value(kPreservesEdits).toBool().value_or(false))
        frozen = QHash<QString, QString>{{*rawURL, *label}};
      std::optional<basis::Value::Dictionary> forward;
      const basis::Value presentation = record->value(kPresentationValues);
      if (const auto* values = presentation.dictionaryIf()) forward = *values;
      removeFriendlyLinks(piece, QSet<QString>{*rawURL}, frozen, forward);
    }
    r.replaceCharacters(range, piece);
  }

  std::optional<basis::DetectedLink> (*detector)(QStringView) = nullptr;
  try {
    basis::firstLink(QStringView());
    detector = &basis::firstLink;
  } catch (const basis::Exception& error) {
    logError([&] { return QStringLiteral("Could not create data detector: ") + error.message(); });
  }
  std::vector<basis::TextRange> derived;
  r.enumerateAttribute(
      kLinkAttribute, r.fullRange(), [&](const basis::Value& v, basis::TextRange range, bool&) {
        if (v.isNull()) return;
        const QString visible = r.string().mid(range.location, range.length);
        const auto target = NotesAutoLinkifier::linkURL(v);
        if (target && target->scheme().value_or(QString()).toLower() == QLatin1String("tel")) {
          if (NotesAutoLinkifier::visibleText(visible, *target)) derived.push_back(range);
          return;
        }
        const QString* text = v.stringIf();
        if (!text) return;
        if (visible != *text) {
          // Link values are link texts here: one that differs from what it shows is judged
          // as a link target, not as text the user typed.
          if (!target) return;
          if (isPlainLinkText(visible, *target) &&
              NotesAutoLinkifier::visibleText(visible, *target)) {
            derived.push_back(range);
            return;
          }
          const auto typed = typedTextURL(visible);
          if (!typed || !isWebOrMailScheme(typed->scheme()) ||
              NotesAutoLinkifier::httpsUpgradedURL(*target) != *typed || !detector)
            return;
          if (const auto match = detector(visible);
              match && NotesAutoLinkifier::httpsUpgradedURL(match->url) == *typed)
            derived.push_back(range);
          return;
        }
        if (!hasExplicitScheme(trimmedText(*text))) {
          const auto scanned = NotesAutoLinkifier::fullRangeScannedURL(visible);
          if (scanned && isPlainLinkText(visible, *scanned)) derived.push_back(range);
          return;
        }
        const auto written = basis::Url::fromString(*text);
        if (written && isPlainLinkText(visible, *written) &&
            NotesAutoLinkifier::visibleText(visible, *written)) {
          derived.push_back(range);
          return;
        }
        if (!detector) return;
        const auto match = detector(*text);
        if (!match || match->range.location != 0 || match->range.length != text->size()) return;
        const auto typed = typedTextURL(*text);
        if (!typed || !isWebOrMailScheme(typed->scheme())) return;
        if (NotesAutoLinkifier::httpsUpgradedURL(match->url) == *typed) derived.push_back(range);
      });
  for (const basis::TextRange& range : derived) r.removeAttribute(kLinkAttribute, range);
  r.removeAttribute(kOriginalFontAttribute, r.fullRange());

  if (footer) r.append(*footer);
  return r;
}

} // namespace zentact

#pragma once
// Turns a contact's stored notes into the styled text a notes view shows, and the edited
// display text back into what is stored. What is stored is not what is shown: notes may
// hold HTML source, raw mail-message links, a pasted meeting invitation's footer, fonts
// and colours from elsewhere, and addresses and numbers in plain text. Every mark the
// display puts on the text for its own use is an attribute that storing reads and
// removes again, so derived state (autolinks, friendly labels, the cut-off footer) is
// never stored:
//   "VantoAutoLinkifierAutoLink"      on each link autolinking added
//   "VantoFriendlyLinkRestoration"    on each friendly link: "rawURL", "forwardLabel",
//                                     "preservesEdits", "presentationValues"
//   "VantoMeetingFooterRestoration"   over the whole text: the cut-off footer (and any
//                                     text after it), archived as styled text
//
// Fonts and colours are in their stored forms (Fundex's TextAttributes.h). Link values
// are link texts. Each notes view owns its own transformer; it keeps only its settings,
// and a call reads each setting when its step runs. Main thread (fonts need the
// application's QGuiApplication).

#include "basis/values/AttributedString.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>

namespace zentact {

inline const QString kFriendlyLinkRestorationAttribute =
    QStringLiteral("VantoFriendlyLinkRestoration");
inline const QString kMeetingFooterRestorationAttribute =
    QStringLiteral("VantoMeetingFooterRestoration");

class DisplayAttributesValueTransformer {
public:
  // Label of a friendly link; the core utilities' display string by default.
  std::function<QString(const QString&)> friendlyLinkDisplayStringProvider;
  bool convertHTMLToPlainText = false;
  bool stripMeetingFooter = false;
  bool makeFriendlyKnownDoviLinks = false;
  bool preservesEditedFriendlyLinkText = false;
  bool removeTableBlocks = false;
  bool removeBackgroundColor = false;
  bool normalizeStyledSystemRunPointSizesForDynamicFontSizing = false;
  bool autoLinkDisplayLinks = false;
  bool autoLinkDisplayDataDetectors = false;
  // Autolink only texts shorter than this; 0 or less: no limit.
  std::int64_t maximumAutoLinkedDisplayTextLength = 0;
  // Default font: display adds it (none: the system's body font), storing removes it.
  std::optional<basis::Value> font;
  // Storing: a second font treated as default.
  std::optional<basis::Value> additionalFont;
  // Default text colour: display adds it, storing removes it.
  std::optional<basis::Value> color;
  std::optional<basis::Value> linkFont;
  std::optional<basis::Value> linkColor;
  std::optional<bool> isForDarkAppearance;

  DisplayAttributesValueTransformer();

  // Friendly links and both kinds of autolinks on, run sizes as asked.
  void configureForDisplayText(bool dynamicFontSizingEnabled);

  // The display text; none and the empty text come back unchanged. A stop request (the
  // calling task's) leaves the text without autolinks.
  std::optional<basis::AttributedString> transformedValue(
      const std::optional<basis::AttributedString>& value, bool logFailures = false,
      std::stop_token stop = {}) const;
  // The text to store; none for none and for the empty text.
  std::optional<basis::AttributedString> reverseTransformedValue(
      const std::optional<basis::AttributedString>& value) const;
};

} // namespace zentact

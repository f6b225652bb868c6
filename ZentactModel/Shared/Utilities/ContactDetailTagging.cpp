#include "ContactDetailTagging.h"

#include "ZentactModel/Shared/Utilities/AddressComponents.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "basis/text/CharacterSet.h"

#include <array>

namespace zentact::NaturalLanguageEditing {

namespace {

constexpr double kTagOfInterestThreshold = 0.9;
constexpr double kPreferredPlaceThreshold = 0.7;
constexpr double kOtherWordThreshold = 0.6;

const std::array<const char*, 9> kStreetWords = {
    "street", "avenue", "road", "lane", "drive", "villa", "apt", "apartment", "building"};
const std::array<const char*, 3> kUnitWords = {"villa", "apartment", "building"};

template <size_t N>
bool containsAnyWord(const QString& text, const std::array<const char*, N>& words) {
  for (const char* word : words) {
    if (text.contains(QLatin1String(word), Qt::CaseInsensitive)) return true;
  }
  return false;
}

bool hasDecimalDigit(const QString& text) {
  return basis::findFirstOf(text, basis::CharacterSet::decimalDigits()).isFound();
}

// A street number or street word completes the street, joined to an earlier entry that
// names a unit ("Villa Rosa" and "12" give "Villa Rosa 12").
void applyAddressWord(const QString& token, TextCheckingDetails& details) {
  if (!hasDecimalDigit(token) && !containsAnyWord(token, kStreetWords)) {
    if (details.contains(kTextCheckingCityKey) && !details.contains(kTextCheckingStateKey)) {
      details.insert(kTextCheckingStateKey, token);
    } else if (details.contains(kTextCheckingStateKey) &&
               !details.contains(kTextCheckingCountryKey)) {
      details.insert(kTextCheckingCountryKey, token);
    }
    return;
  }
  if (details.contains(kTextCheckingStreetKey)) return;
  for (auto it = details.begin(); it != details.end(); ++it) {
    if (containsAnyWord(it.value(), kUnitWords)) {
      const QString street = it.value() + QLatin1Char(' ') + token;
      details.erase(it);
      details.insert(kTextCheckingStreetKey, street);
      return;
    }
  }
  details.insert(kTextCheckingStreetKey, token);
}

// Whether tagging goes on after this token.
bool handleTaggedToken(const QString& text, const NameTagger::Token& tagged, bool preferAddress,
                       NameTagger& tagger, TextCheckingDetails& details) {
  if (!tagged.tag) return true;
  const QString& tag = *tagged.tag;
  const bool ofInterest = tag == NameTagger::kPersonalName || tag == NameTagger::kPlaceName ||
                          tag == NameTagger::kOrganizationName;
  if (!ofInterest && tag != NameTagger::kOtherWord) return true;
  const double confidence = tagger.confidence(text, tagged.range.location, tag);
  const QString token = text.mid(tagged.range.location, tagged.range.length);
  if (ofInterest) {
    const double threshold = tag == NameTagger::kPlaceName && preferAddress
                                 ? kPreferredPlaceThreshold
                                 : kTagOfInterestThreshold;
    if (threshold > confidence) {
      logDetailed([&] {
        return QStringLiteral("... ignoring '") + tag + QStringLiteral("' ") + token +
               QStringLiteral(", confidence: ") + QString::number(confidence);
      });
      return false;
    }
  }
  if (tag == NameTagger::kPersonalName) {
    details.insert(kTextCheckingNameKey, token);
  } else if (tag == NameTagger::kPlaceName) {
    if (preferAddress && details.contains(kTextCheckingCityKey) &&
        !details.contains(kTextCheckingStreetKey)) {
      details.insert(kTextCheckingStreetKey, details.value(kTextCheckingCityKey));
    }
    details.insert(kTextCheckingCityKey, token);
  } else if (tag == NameTagger::kOrganizationName) {
    details.insert(kTextCheckingOrganizationKey, token);
  } else if (!details.contains(kTextCheckingOrganizationKey) && confidence >= kOtherWordThreshold) {
    if (!preferAddress) {
      if (details.contains(kTextCheckingNameKey)) details.insert(kTextCheckingJobTitleKey, token);
    } else {
      applyAddressWord(token, details);
    }
  }
  return true;
}

} // namespace

TextCheckingDetails identifyContactDetailsUsingTagger(const QString& text, bool preferAddress,
                                                      NameTagger& tagger) {
  tagger.requestAssets();
  TextCheckingDetails details;
  for (const NameTagger::Token& token : tagger.tokens(text)) {
    if (!handleTaggedToken(text, token, preferAddress, tagger, details)) break;
  }
  if (preferAddress &&
      (!details.contains(kTextCheckingStreetKey) || !details.contains(kTextCheckingCityKey))) {
    detectAddressComponents(text, details);
  }
  return details;
}

} // namespace zentact::NaturalLanguageEditing

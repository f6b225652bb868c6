#pragma once
// Turning free text (a line, or a pasted block such as a signature) into contact details:
// a person's name, a job title, an organization and address components. A name tagger
// marks personal names, place names, organization names and other words, each with a
// confidence; the rules below turn the tokens into details, and, when an address is
// preferred, the rule-based address detection fills what is still missing.
//
// The tagger is the platform's (none ships with the model): the caller hands in one.
// The operation is synchronous and runs on the caller's thread.

#include "ZentactModel/Shared/Utilities/TextCheckingKeys.h"
#include "basis/text/TextRange.h"

#include <QString>

#include <optional>
#include <vector>

namespace zentact {

// A tagger of the name-type scheme, words as units, punctuation and white space left
// out, multi-word names joined into one token.
class NameTagger {
public:
  inline static const QString kPersonalName = QStringLiteral("PersonalName");
  inline static const QString kPlaceName = QStringLiteral("PlaceName");
  inline static const QString kOrganizationName = QStringLiteral("OrganizationName");
  inline static const QString kOtherWord = QStringLiteral("OtherWord");

  struct Token {
    std::optional<QString> tag;
    basis::TextRange range;
  };

  virtual ~NameTagger() = default;
  // Asks, without waiting, that the tagging assets for an undetermined language be made
  // available; the outcome is of no concern to the caller.
  virtual void requestAssets() = 0;
  // The tokens of the text in order.
  virtual std::vector<Token> tokens(const QString& text) = 0;
  // The tagger's confidence (0…1) that the word starting at the position carries the
  // tag; 0 when the tag is not its best hypothesis.
  virtual double confidence(const QString& text, qsizetype position, const QString& tag) = 0;
};

namespace NaturalLanguageEditing {

// The details found in the text (text-checking keys); never fails.
TextCheckingDetails identifyContactDetailsUsingTagger(const QString& text, bool preferAddress,
                                                      NameTagger& tagger);

} // namespace NaturalLanguageEditing

} // namespace zentact

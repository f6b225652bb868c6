#pragma once
// NameTagger: what the parser asks of a natural-language tagger of personal and
// organisation names. This platform has no such tagger (PlatformNameTagger offers the
// name-type scheme for no language, so the parser's script and word fallbacks run);
// another tagger can be given to a parser. Implementations are immutable and used from
// one parse at a time.

#include "basis/text/TextRange.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zentact {

enum class NameTag { personalName, organizationName, other };

struct NameTagHit {
  NameTag tag = NameTag::other;
  // The tagger's own name of the tag, for debug lines.
  QString rawValue;
  basis::TextRange range;
};

class NameTagger {
public:
  virtual ~NameTagger() = default;
  // Whether the name-type scheme exists for word units of the language.
  virtual bool hasNameTypeScheme(const QString& language) const = 0;
  // The language most of the text is written in; none when it cannot be told.
  virtual std::optional<QString> dominantLanguage(const QString& text) const = 0;
  // The tags of the text by word unit in the name-type scheme, punctuation and white
  // space omitted and the words of one name joined, in text order.
  virtual std::vector<NameTagHit> tags(const QString& text, const QString& language) const = 0;
  // The confidence of the tag in the best hypothesis at the position; none when that
  // hypothesis does not name the tag.
  virtual std::optional<double> confidence(const QString& text, const QString& language,
                                           qsizetype position, NameTag tag) const = 0;
};

// The tagger of this platform: no name-type scheme; the dominant language from CLD2.
class PlatformNameTagger : public NameTagger {
public:
  bool hasNameTypeScheme(const QString& language) const override;
  std::optional<QString> dominantLanguage(const QString& text) const override;
  // Never reached (no scheme): fails loudly.
  std::vector<NameTagHit> tags(const QString& text, const QString& language) const override;
  std::optional<double> confidence(const QString& text, const QString& language, qsizetype position,
                                   NameTag tag) const override;

  static std::shared_ptr<const NameTagger> shared();
};

} // namespace zentact

#pragma once
// The rendered form of a Markdown source: a flat list of styled text runs, what a reader
// sees with every piece carrying one style. Runs are never merged; a document's string is
// its run texts joined with nothing between them. Immutable values; any thread.

#include "basis/url/Url.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zentact {

// An optional URL held by reference, so that a style stays small and the runs of one link
// share it. Reads like std::optional<basis::Url>; compares by URL.
class CQMarkdownLinkURL {
public:
  CQMarkdownLinkURL() = default;
  CQMarkdownLinkURL(std::nullopt_t) {}
  CQMarkdownLinkURL(const std::optional<basis::Url>& url)
      : url_(url ? std::make_shared<const basis::Url>(*url) : nullptr) {}

  bool has_value() const { return url_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  const basis::Url& operator*() const { return *url_; }
  const basis::Url* operator->() const { return url_.get(); }
  friend bool operator==(const CQMarkdownLinkURL& a, const CQMarkdownLinkURL& b) {
    return a.url_ == b.url_ || (a.url_ && b.url_ && *a.url_ == *b.url_);
  }

private:
  std::shared_ptr<const basis::Url> url_;
};

struct CQMarkdownRenderStyle {
  bool isEmphasized = false;
  bool isStrong = false;
  bool isCode = false;
  bool isStruckThrough = false;
  bool isHighlighted = false;
  bool isUnderlined = false;
  bool isThematicBreak = false;
  bool isQuoted = false;
  std::optional<int> headingLevel; // 1 to 6 when set
  CQMarkdownLinkURL linkURL;

  friend bool operator==(const CQMarkdownRenderStyle&, const CQMarkdownRenderStyle&) = default;
};

class CQMarkdownRenderedRun {
public:
  CQMarkdownRenderedRun(QString text, CQMarkdownRenderStyle style)
      : text_(std::move(text)), style_(std::move(style)) {}

  const QString& text() const { return text_; }
  const CQMarkdownRenderStyle& style() const { return style_; }
  // Texts compare by canonical equivalence.
  bool operator==(const CQMarkdownRenderedRun& other) const;

private:
  QString text_;
  CQMarkdownRenderStyle style_;
};

class CQMarkdownRenderedDocument {
public:
  CQMarkdownRenderedDocument() = default;
  explicit CQMarkdownRenderedDocument(std::vector<CQMarkdownRenderedRun> runs)
      : runs_(std::move(runs)) {}

  const std::vector<CQMarkdownRenderedRun>& runs() const { return runs_; }
  QString string() const;
  bool operator==(const CQMarkdownRenderedDocument&) const = default;

private:
  std::vector<CQMarkdownRenderedRun> runs_;
};

} // namespace zentact

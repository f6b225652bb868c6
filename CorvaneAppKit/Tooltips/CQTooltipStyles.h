#pragma once
// What a kit tooltip shows and where it goes. CQTooltipContent and CQTooltipPlacement are
// what callers of the manager's anchored shows and of the hover host pass; a style
// (CQTooltipStyleProtocol) fills a tooltip view and says how far from the point it is
// placed at the bubble's origin sits. Six styles: a message, a message with a progress
// pie, a title with detail text, a folded-items summary, a zoom percentage and a
// caller's own view.
//
// Main thread only (styles touch views).

#include "basis/values/AttributedString.h"
#include "ui/view/View.h"

#include <QFont>
#include <QPointF>

#include <memory>
#include <optional>
#include <variant>

namespace zentact {

class CQTooltipView;

// The small system font size of the interface.
inline constexpr double kSmallSystemFontSize = 11;

struct CQTooltipContent {
  enum class Kind { message, titled };
  Kind kind = Kind::message;
  QString message;
  QString title;
  QString detail;

  static CQTooltipContent makeMessage(const QString& text) { return {Kind::message, text, {}, {}}; }
  static CQTooltipContent makeTitled(const QString& title, const QString& detail) {
    return {Kind::titled, {}, title, detail};
  }
  // Empty content is never shown.
  bool isEmpty() const {
    return kind == Kind::message ? message.isEmpty() : title.isEmpty() && detail.isEmpty();
  }
  bool operator==(const CQTooltipContent& other) const {
    return kind == other.kind &&
           (kind == Kind::message ? message == other.message
                                  : title == other.title && detail == other.detail);
  }
};

struct CQTooltipPlacement {
  enum class Kind { cursor, leading, trailing, above, below };
  Kind kind = Kind::cursor;
  // For cursor: the bubble's offset from the pointer (none: the caller's default).
  std::optional<QPointF> offset;
  // For the anchored kinds: points between anchor and bubble.
  double gap = 0;

  static CQTooltipPlacement cursor(std::optional<QPointF> offset = std::nullopt) {
    return {Kind::cursor, offset, 0};
  }
  static CQTooltipPlacement leading(double gap) { return {Kind::leading, std::nullopt, gap}; }
  static CQTooltipPlacement trailing(double gap) { return {Kind::trailing, std::nullopt, gap}; }
  static CQTooltipPlacement above(double gap) { return {Kind::above, std::nullopt, gap}; }
  static CQTooltipPlacement below(double gap) { return {Kind::below, std::nullopt, gap}; }
  bool operator==(const CQTooltipPlacement& other) const {
    if (kind != other.kind) return false;
    return kind == Kind::cursor ? offset == other.offset : gap == other.gap;
  }
};

class CQTooltipStyleProtocol {
public:
  static constexpr QPointF kDefaultCursorOffset{12, 12};
  virtual ~CQTooltipStyleProtocol() = default;
  virtual void configure(CQTooltipView& tooltipView) const = 0;
  virtual bool supportsProgress() const { return false; }
  virtual QPointF cursorOffset() const { return kDefaultCursorOffset; }
};

using CQTooltipStyleRef = std::shared_ptr<const CQTooltipStyleProtocol>;

// A message, or a message with a progress pie (initialProgress a fraction 0 to 1).
class CQTooltipStyle : public CQTooltipStyleProtocol {
public:
  enum class Kind { message, progress };
  static std::shared_ptr<CQTooltipStyle> message(const QString& text,
                                                 std::optional<QFont> font = std::nullopt,
                                                 std::optional<QPointF> offset = std::nullopt);
  static std::shared_ptr<CQTooltipStyle> progress(const QString& text, std::optional<QFont> font,
                                                  double initialProgress,
                                                  std::optional<QPointF> offset = std::nullopt);

  Kind kind() const { return kind_; }
  const QString& text() const { return text_; }
  const std::optional<QFont>& font() const { return font_; }
  double initialProgress() const { return initialProgress_; }
  const std::optional<QPointF>& offset() const { return offset_; }

  void configure(CQTooltipView& tooltipView) const override;
  bool supportsProgress() const override { return kind_ == Kind::progress; }
  QPointF cursorOffset() const override { return offset_.value_or(kDefaultCursorOffset); }

private:
  Kind kind_ = Kind::message;
  QString text_;
  std::optional<QFont> font_;
  double initialProgress_ = 0;
  std::optional<QPointF> offset_;
};

// The layout of a title over detail text: rectangles in a flipped content view.
struct CQTitledTooltipLayout {
  std::optional<basis::AttributedString> title;
  std::optional<basis::AttributedString> detail;
  QRectF titleRect;
  QRectF detailRect;
  QSizeF contentSize;

  static CQTitledTooltipLayout make(const QString& title, const QString& detail,
                                    double maximumWidth);
};

class CQTitledTooltipStyle : public CQTooltipStyleProtocol {
public:
  CQTitledTooltipStyle(QString title, QString detail, double maximumWidth,
                       std::optional<QPointF> offset = std::nullopt)
      : title_(std::move(title)),
        detail_(std::move(detail)),
        maximumWidth_(maximumWidth),
        customOffset_(offset) {}

  const QString& title() const { return title_; }
  const QString& detail() const { return detail_; }
  double maximumWidth() const { return maximumWidth_; }
  const std::optional<QPointF>& customOffset() const { return customOffset_; }
  bool isEmpty() const { return title_.isEmpty() && detail_.isEmpty(); }

  // The bubble's size: the layout's content size plus the bubble's insets.
  static QSizeF fittingSize(const QString& title, const QString& detail, double maximumWidth);

  void configure(CQTooltipView& tooltipView) const override;
  QPointF cursorOffset() const override { return customOffset_.value_or(kDefaultCursorOffset); }

private:
  QString title_;
  QString detail_;
  double maximumWidth_;
  std::optional<QPointF> customOffset_;
};

class CQFoldedItemsTooltipStyle : public CQTooltipStyleProtocol {
public:
  CQFoldedItemsTooltipStyle(int foldCount, int totalTaskCount, int doneTaskCount)
      : foldCount_(foldCount), totalTaskCount_(totalTaskCount), doneTaskCount_(doneTaskCount) {}
  // The summary lines, counts aligned to the widest, labels localised.
  QString text() const;
  int lineCount() const;
  void configure(CQTooltipView& tooltipView) const override;

private:
  int foldCount_;
  int totalTaskCount_;
  int doneTaskCount_;
};

class CQZoomTooltipStyle : public CQTooltipStyleProtocol {
public:
  explicit CQZoomTooltipStyle(int percentage) : percentage_(percentage) {}
  QString text() const;
  void configure(CQTooltipView& tooltipView) const override;

private:
  int percentage_;
};

class CQCustomViewTooltipStyle : public CQTooltipStyleProtocol {
public:
  CQCustomViewTooltipStyle(std::shared_ptr<ui::View> customView, bool supportsProgress,
                           std::optional<QPointF> offset = std::nullopt)
      : customView_(std::move(customView)),
        supportsProgressValue_(supportsProgress),
        customOffset_(offset) {}
  const std::shared_ptr<ui::View>& customView() const { return customView_; }
  void configure(CQTooltipView& tooltipView) const override;
  bool supportsProgress() const override { return supportsProgressValue_; }
  QPointF cursorOffset() const override { return customOffset_.value_or(kDefaultCursorOffset); }

private:
  std::shared_ptr<ui::View> customView_;
  bool supportsProgressValue_;
  std::optional<QPointF> customOffset_;
};

// Draws a titled layout; flipped, as large as the layout's content.
class CQTitledTooltipContentView : public ui::View {
public:
  explicit CQTitledTooltipContentView(CQTitledTooltipLayout layout);
  QString className() const override { return QStringLiteral("CQTitledTooltipContentView"); }
  const CQTitledTooltipLayout& layout() const { return layout_; }
  bool isFlipped() const override { return true; }
  QSizeF intrinsicContentSize() const override { return layout_.contentSize; }
  void draw(const QRectF& dirtyRect) override;

private:
  CQTitledTooltipLayout layout_;
};

// The font of plain tooltip text: the small system size, semibold.
QFont tooltipStandardFont();
// The same in fixed-pitch digits, for counts that line up.
QFont tooltipMonospacedFont();

} // namespace zentact

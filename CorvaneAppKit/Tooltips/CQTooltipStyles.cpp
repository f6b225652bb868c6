#include "CorvaneAppKit/Tooltips/CQTooltipStyles.h"

#include "CorvaneAppKit/Rounded/CQRoundedViews.h"
#include "CorvaneAppKit/Tooltips/CQTooltipView.h"

#include "Fundex/AttributedStrings/TextAttributes.h"
#include "Fundex/AttributedStrings/TextMeasurement.h"
#include "Fundex/Font/FontStringForm.h"

#include "basis/bundle/Bundle.h"
#include "ui/controls/TextField.h"
#include "ui/layout/LayoutConstraint.h"
#include "ui/text/LayoutManager.h"
#include "ui/text/TextContainer.h"
#include "ui/text/TextStorage.h"
#include "ui/view/ViewHost.h"

#include <QFontDatabase>

#include <cmath>

namespace zentact {

QFont tooltipStandardFont() {
  return fonts::systemFont(kSmallSystemFontSize, fonts::SystemFontWeight::semibold);
}

QFont tooltipMonospacedFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSizeF(kSmallSystemFontSize);
  font.setWeight(QFont::DemiBold);
  return font;
}

namespace {

// Plain message text: one clipped line, or wrapped lines when it holds a line feed.
void configureMessageText(CQTooltipView& view, const QString& text,
                          const std::optional<QFont>& font) {
  const bool oneLine = !text.contains(QLatin1Char('\n'));
  view.configureStandardText(
      text, font.value_or(tooltipStandardFont()), oneLine, oneLine ? 1 : 0,
      attributed::TextAlignment::center,
      oneLine ? ui::LineBreakMode::clipping : ui::LineBreakMode::wordWrapping);
}

std::optional<basis::AttributedString> styledTooltipText(const QString& text, const QFont& font,
                                                         const QColor& color) {
  if (text.isEmpty()) return std::nullopt;
  basis::AttributedString::Attributes attributes;
  attributes[attributed::kFontAttribute] = attributed::fontValue(font);
  attributes[attributed::kForegroundColorAttribute] = attributed::colorValue(color);
  attributes[attributed::kParagraphStyleAttribute] =
      attributed::paragraphStyleValue(attributed::ParagraphStyle{});
  return basis::AttributedString(text, attributes);
}

QSizeF ceiledSize(const std::optional<basis::AttributedString>& text, double width) {
  if (!text) return {0, 0};
  const QSizeF size = attributed::measuredSize(*text, width);
  return {std::ceil(size.width()), std::ceil(size.height())};
}

} // namespace

std::shared_ptr<CQTooltipStyle> CQTooltipStyle::message(const QString& text,
                                                        std::optional<QFont> font,
                                                        std::optional<QPointF> offset) {
  auto style = std::make_shared<CQTooltipStyle>();
  style->text_ = text;
  style->font_ = std::move(font);
  style->offset_ = offset;
  return style;
}

std::shared_ptr<CQTooltipStyle> CQTooltipStyle::progress(const QString& text,
                                                         std::optional<QFont> font,
                                                         double initialProgress,
                                                         std::optional<QPointF> offset) {
  auto style = message(text, std::move(font), offset);
  style->kind_ = Kind::progress;
  style->initialProgress_ = initialProgress;
  return style;
}

void CQTooltipStyle::configure(CQTooltipView& view) const {
  configureMessageText(view, text_, font_);
  if (kind_ != Kind::progress || !view.progressView()) return;
  auto& pie = *view.progressView();
  pie.setHidden(false);
  pie.setAlphaValue(1);
  const double percent = std::round(initialProgress_ * 100);
  if (percent != pie.progress()) pie.setProgress(percent, false);
}

CQTitledTooltipLayout CQTitledTooltipLayout::make(const QString& title, const QString& detail,
                                                  double maximumWidth) {
  CQTitledTooltipLayout layout;
  layout.title = styledTooltipText(title, tooltipStandardFont(), Qt::white);
  QColor detailColor(Qt::white);
  detailColor.setAlphaF(0.85f);
  layout.detail = styledTooltipText(detail, fonts::systemFont(kSmallSystemFontSize), detailColor);
  const double width = std::isfinite(maximumWidth) ? std::max(maximumWidth - 16, 40.0) : 244;
  const QSizeF titleSize = ceiledSize(layout.title, width);
  const QSizeF detailSize = ceiledSize(layout.detail, width);
  const double widest = std::max(titleSize.width(), detailSize.width());
  const double gap = layout.title && layout.detail ? 2 : 0;
  layout.titleRect = QRectF(4, 2, widest, titleSize.height());
  layout.detailRect = QRectF(4, 2 + titleSize.height() + gap, widest, detailSize.height());
  layout.contentSize = QSizeF(widest + 8, titleSize.height() + gap + detailSize.height() + 4);
  return layout;
}

QSizeF CQTitledTooltipStyle::fittingSize(const QString& title, const QString& detail,
                                         double maximumWidth) {
  const QSizeF content = CQTitledTooltipLayout::make(title, detail, maximumWidth).contentSize;
  return {content.width() + 8, content.height() + 8};
}

void CQTitledTooltipStyle::configure(CQTooltipView& view) const {
  view.addCustomContent(std::make_shared<CQTitledTooltipContentView>(
      CQTitledTooltipLayout::make(title_, detail_, maximumWidth_)));
}

QString CQFoldedItemsTooltipStyle::text() const {
  struct Line {
    int count;
    QString label;
  };
  std::vector<Line> lines;
  if (foldCount_ >= 1) lines.push_back({foldCount_, QStringLiteral("Folded")});
  if (totalTaskCount_ >= 1)
    lines.push_back(
        {totalTaskCount_, totalTaskCount_ < 2 ? QStringLiteral("Task") : QStringLiteral("Tasks")});
  if (doneTaskCount_ >= 1) lines.push_back({doneTaskCount_, QStringLiteral("Complete")});
  int digits = 0;
  for (const Line& line : lines) digits = std::max(digits, int(QString::number(line.count).size()));
  QStringList texts;
  for (const Line& line : lines)
    texts << QString::number(line.count).rightJustified(digits, QLatin1Char(' ')) +
                 QLatin1Char(' ') + basis::Bundle::main().localizedString(line.label);
  return texts.join(QLatin1Char('\n'));
}

int CQFoldedItemsTooltipStyle::lineCount() const {
  return int(foldCount_ >= 1) + int(totalTaskCount_ >= 1) + int(doneTaskCount_ >= 1);
}

void CQFoldedItemsTooltipStyle::configure(CQTooltipView& view) const {
  const bool single = lineCount() < 2;
  view.configureStandardText(
      text(), tooltipMonospacedFont(), single, single ? 1 : 3,
      single ? attributed::TextAlignment::center : attributed::TextAlignment::left,
      ui::LineBreakMode::wordWrapping);
}

QString CQZoomTooltipStyle::text() const {
  return QString::number(percentage_) + QStringLiteral(" %");
}

void CQZoomTooltipStyle::configure(CQTooltipView& view) const {
  view.configureStandardText(text(), tooltipMonospacedFont(), true, 1,
                             attributed::TextAlignment::center, ui::LineBreakMode::clipping);
}

void CQCustomViewTooltipStyle::configure(CQTooltipView& view) const {
  if (customView_) view.addCustomContent(customView_);
}

CQTitledTooltipContentView::CQTitledTooltipContentView(CQTitledTooltipLayout layout)
    : ui::View(QRectF(QPointF(0, 0), layout.contentSize)), layout_(std::move(layout)) {
  setTranslatesAutoresizingMaskIntoConstraints(false);
  widthAnchor().constraintEqualToConstant(layout_.contentSize.width())->setActive(true);
  heightAnchor().constraintEqualToConstant(layout_.contentSize.height())->setActive(true);
}

void CQTitledTooltipContentView::draw(const QRectF&) {
  // Laid out without line padding, at the measured width, so the lines break where the
  // measurement broke them.
  const auto drawText = [](const std::optional<basis::AttributedString>& text, const QRectF& rect) {
    if (!text) return;
    auto storage = std::make_shared<ui::TextStorage>(*text);
    auto manager = std::make_shared<ui::LayoutManager>();
    auto container = std::make_shared<ui::TextContainer>(QSizeF(rect.width() + 0.5, 1e9));
    container->setLineFragmentPadding(0);
    manager->addTextContainer(container);
    storage->addLayoutManager(manager);
    manager->ensureLayoutForTextContainer(container.get());
    const basis::TextRange all{0, storage->length()};
    manager->drawGlyphsForGlyphRange(all, rect.topLeft());
  };
  drawText(layout_.title, layout_.titleRect);
  drawText(layout_.detail, layout_.detailRect);
}

} // namespace zentact

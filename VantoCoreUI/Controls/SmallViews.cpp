#include "VantoCoreUI/Controls/SmallViews.h"

#include "ui/scroll/ScrollView.h"
#include "ui/tables/TableView.h"
#include "ui/text/TextView.h"
#include "ui/view/ViewHost.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <cmath>

namespace zentact {

// --- DXFlippedClipView

std::shared_ptr<DXFlippedClipView> DXFlippedClipView::replaceClipViewForView(ui::View& view) {
  ui::ScrollView* scroll = nullptr;
  for (ui::View* v = view.superview(); v && !scroll; v = v->superview())
    scroll = dynamic_cast<ui::ScrollView*>(v);
  if (!scroll || !scroll->contentView()) return std::make_shared<DXFlippedClipView>();
  ui::ClipView* old = scroll->contentView();
  auto clip = std::make_shared<DXFlippedClipView>(old->frame());
  clip->setContentInsets(old->contentInsets());
  clip->setDrawsBackground(old->drawsBackground());
  clip->setBackgroundColor(old->backgroundColor());
  clip->setCopiesOnScroll(old->copiesOnScroll());
  std::shared_ptr<ui::View> document =
      old->documentView() ? old->documentView()->shared_from_this() : nullptr;
  if (document) old->setDocumentView(nullptr);
  clip->setDocumentView(document);
  scroll->setContentView(clip);
  return clip;
}

// --- BlankView

void BlankView::setColor(std::optional<ui::Color> color) {
  color_ = std::move(color);
  setNeedsDisplay();
}

bool BlankView::isOpaque() const {
  if (forceNonOpaque_) return false;
  if (!color_) return true;
  return color_->cgColor().alphaF() == 1;
}

void BlankView::draw(const QRectF& dirtyRect) {
  (void)dirtyRect;
  if (forceNonOpaque_) return;
  QPainter* painter = ui::currentPainter();
  if (!painter) return;
  const QColor fill = color_ ? color_->cgColor() : ui::Color::controlBackgroundColor().cgColor();
  painter->save();
  painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter->fillRect(bounds(), fill);
  painter->restore();
}

void BlankView::mouseDown(const ui::Event& event) {
  DXFlippedView::mouseDown(event);
  ui::Window* w = window();
  if (w && dynamic_cast<ui::TextView*>(w->firstResponder())) {
    clickedInView_ = true;
    w->makeFirstResponder(w);
  }
}

// --- BlockImageRep and BlockImage

bool BlockImageRep::draw() {
  if (!block_) return false;
  block_(*this);
  return true;
}

BlockImage::BlockImage(const QSizeF& size, BlockImageRep rep)
    : rep_(std::make_shared<BlockImageRep>(std::move(rep))) {
  rep_->setSize(size);
  std::weak_ptr<BlockImageRep> weak = rep_;
  image_ = ui::Image::withSize(size, false, [weak](const QRectF&) {
    auto rep = weak.lock();
    return rep && rep->draw();
  });
}

void BlockImage::draw(QPainter& painter, const QRectF& rect, int compositionMode,
                      double fraction) const {
  const QSizeF previous = rep_->size();
  const QSizeF imageSize = image_->size();
  rep_->setSize(rect.size());
  image_->setSize(rect.size());
  image_->draw(painter, rect, compositionMode, fraction);
  image_->setSize(imageSize);
  rep_->setSize(previous);
}

// --- ColoredCheckboxCell

namespace {

// The checkmark images, white on the cell's coloured patch, 14 points square.
constexpr const char* kCheckOff =
    "<svg xmlns='http://www.w3.org/2000/svg' width='14' height='14'>"
    "<rect x='0.5' y='0.5' width='13' height='13' rx='4' fill='none' stroke='black' "
    "stroke-opacity='0.25'/></svg>";
constexpr const char* kCheckOn =
    "<svg xmlns='http://www.w3.org/2000/svg' width='14' height='14'>"
    "<path d='M3.5 7.5 L6 10 L10.5 4' fill='none' stroke='white' stroke-width='2' "
    "stroke-linecap='round' stroke-linejoin='round'/></svg>";
constexpr const char* kCheckRoundOff =
    "<svg xmlns='http://www.w3.org/2000/svg' width='14' height='14'>"
    "<circle cx='7' cy='7' r='6.5' fill='none' stroke='black' stroke-opacity='0.25'/></svg>";
constexpr const char* kCheckRoundOn = kCheckOn;
constexpr const char* kCheckMixed =
    "<svg xmlns='http://www.w3.org/2000/svg' width='14' height='14'>"
    "<path d='M4 7 L10 7' stroke='white' stroke-width='2' stroke-linecap='round'/></svg>";

// Registers the images once, so that they are found by name like the application's.
void registerCheckboxImages() {
  static const bool registered = [] {
    const std::pair<const char*, const char*> images[] = {{"sl_check_off", kCheckOff},
                                                          {"sl_check_on", kCheckOn},
                                                          {"sl_check_round_off", kCheckRoundOff},
                                                          {"sl_check_round_on", kCheckRoundOn},
                                                          {"sl_check_mixed", kCheckMixed}};
    for (const auto& [name, svg] : images)
      ui::Image::setNamed(QLatin1String(name), ui::Image::fromSvg(QByteArray(svg)));
    return true;
  }();
  (void)registered;
}

} // namespace

QSizeF ColoredCheckboxCell::checkboxSize() {
  registerCheckboxImages();
  static const QSizeF size = ui::Image::named(QStringLiteral("sl_check_off"))->size();
  return size;
}

QRectF ColoredCheckboxCell::checkboxRectFromCellFrame(const QRectF& frame) {
  const QSizeF size = checkboxSize();
  return QRectF(frame.topLeft() + QPointF((frame.width() - size.width()) / 2,
                                          (frame.height() - size.height()) / 2),
                size);
}

QColor ColoredCheckboxCell::fillColor() const {
  QColor fill = isEnabled()
                    ? color()
                    : QApplication::palette().color(QPalette::Inactive, QPalette::Highlight);
  if (isHighlighted()) {
    // A third of the way to black.
    fill = QColor::fromRgbF(fill.redF() * 0.67f, fill.greenF() * 0.67f, fill.blueF() * 0.67f,
                            fill.alphaF());
  }
  return fill;
}

QString ColoredCheckboxCell::imageName() const {
  if (state() == -1) return QStringLiteral("sl_check_mixed");
  const bool on = state() == 1;
  if (rounded_)
    return on ? QStringLiteral("sl_check_round_on") : QStringLiteral("sl_check_round_off");
  return on ? QStringLiteral("sl_check_on") : QStringLiteral("sl_check_off");
}

void ColoredCheckboxCell::drawWithFrame(const QRectF& frame, ui::View* controlView) {
  QPainter* painter = ui::currentPainter();
  if (!painter || !controlView) return;
  QRectF box = checkboxRectFromCellFrame(frame);
  if (!filled_) box.adjust(1, 1, -1, -1);
  // Aligned to whole points, as the view's pixels are at scale 1.
  box = QRectF(std::round(box.x()), std::round(box.y()), std::round(box.width()),
               std::round(box.height()));
  QPainterPath patch;
  const double radius = cornerRadius(box.height());
  patch.addRoundedRect(box, radius, radius);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->fillPath(patch, fillColor());
  registerCheckboxImages();
  if (auto image = ui::Image::named(imageName())) image->draw(*painter, box);
  painter->restore();
}

// --- ColoredTextFieldCell

ui::TableRowView* ColoredTextFieldCell::rowView() const {
  ui::View* control = controlView();
  ui::View* parent = control ? control->superview() : nullptr;
  return parent ? dynamic_cast<ui::TableRowView*>(parent->superview()) : nullptr;
}

bool ColoredTextFieldCell::isSelected() const {
  if (ui::TableRowView* row = rowView()) return row->isSelected();
  return isHighlighted();
}

bool ColoredTextFieldCell::hasFocus() const {
  ui::View* control = controlView();
  ui::Window* window = control ? control->window() : nullptr;
  if (!window || !window->isKeyWindow()) return false;
  // The row's emphasis: the first responder is the table the row is in (or inside it).
  ui::View* scope = control;
  if (ui::TableRowView* row = rowView()) scope = row->superview() ? row->superview() : row;
  for (auto* v = dynamic_cast<ui::View*>(window->firstResponder()); v; v = v->superview())
    if (v == scope) return true;
  return false;
}

QColor ColoredTextFieldCell::textColorForState() const {
  const QPalette palette = QApplication::palette();
  return isSelected() && hasFocus() ? palette.color(QPalette::HighlightedText)
                                    : palette.color(QPalette::Text);
}

void ColoredTextFieldCell::drawInteriorWithFrame(const QRectF& frame, ui::View* controlView) {
  setTextColor(textColorForState());
  TextFieldCell::drawInteriorWithFrame(frame, controlView);
}

} // namespace zentact

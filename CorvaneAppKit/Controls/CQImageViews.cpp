#include "CorvaneAppKit/Controls/CQImageViews.h"

#include "Fundex/CALayer/Layer.h"
#include "Kitwork/NSColor+Visibility.h"
#include "ui/appearance/Appearance.h"
#include "ui/view/ViewHost.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace zentact {

// --- CQIntrinsicSizedImageView

void CQIntrinsicSizedImageView::setImage(const QImage& image) {
  ImageView::setImage(image);
  internalImage_ = ImageView::image();
  if (!internalImage_.isNull()) {
    actualImageSize_ = internalImage_.deviceIndependentSize();
  } else {
    setFixedSize(std::nullopt);
    actualImageSize_ = QSizeF();
  }
}

void CQIntrinsicSizedImageView::setLiveZooming(bool zooming) {
  if (zooming == liveZooming_) return;
  liveZooming_ = zooming;
  setNeedsDisplay();
}

void CQIntrinsicSizedImageView::setFixedSize(std::optional<QSizeF> size) {
  fixedSize_ = size;
  invalidateIntrinsicContentSize();
}

QSizeF CQIntrinsicSizedImageView::intrinsicContentSize() const {
  if (internalImage_.isNull() || internalImage_.width() == 0 || isHidden() || alphaValue() == 0)
    return QSizeF(0, 0);
  return fixedSize_.value_or(internalImage_.deviceIndependentSize());
}

bool CQIntrinsicSizedImageView::canBecomeKeyView() const {
  return !refusesFirstResponder_ && ImageView::canBecomeKeyView();
}

void CQIntrinsicSizedImageView::draw(const QRectF& dirtyRect) {
  QPainter* painter = ui::currentPainter();
  if (!painter) {
    ImageView::draw(dirtyRect);
    return;
  }
  // Bitmaps only here: smooth unless a live zoom wants speed.
  painter->save();
  painter->setRenderHint(QPainter::SmoothPixmapTransform, !liveZooming_);
  ImageView::draw(dirtyRect);
  painter->restore();
}

// --- CQLayerBackedImageView

CQLayerBackedImageView::CQLayerBackedImageView(const QRectF& frame) : View(frame) {
  setWantsLayer(true);
}

void CQLayerBackedImageView::setImage(const QImage& image) {
  image_ = image;
  if (Layer* backing = layer()) {
    backing->setContents(image_);
    backing->setContentsGravity(ContentsGravity::resizeAspect);
    backing->setMasksToBounds(true);
  }
  setNeedsDisplay();
}

QSizeF CQLayerBackedImageView::intrinsicContentSize() const {
  if (image_.isNull() || image_.width() == 0 || isHidden() || alphaValue() == 0)
    return QSizeF(0, 0);
  return image_.deviceIndependentSize();
}

std::shared_ptr<Layer> CQLayerBackedImageView::makeBackingLayer() {
  auto backing = std::make_shared<Layer>();
  backing->setContentsGravity(ContentsGravity::resizeAspect);
  backing->setMasksToBounds(true);
  return backing;
}

void CQLayerBackedImageView::updateLayer() {
  View::updateLayer();
  if (Layer* backing = layer()) backing->setContents(image_);
}

// --- CQPassThroughImageView

ui::View* CQPassThroughImageView::hitTest(const QPointF& pointInSuperview) {
  if (passThroughView_ || isHidden()) return nullptr;
  return ImageView::hitTest(pointInSuperview);
}

void CQPassThroughImageView::mouseDown(const ui::Event& event) {
  if (!passThroughView_) ImageView::mouseDown(event);
}

void CQPassThroughImageView::mouseUp(const ui::Event& event) {
  if (!passThroughView_) ImageView::mouseUp(event);
}

void CQPassThroughImageView::mouseDragged(const ui::Event& event) {
  if (!passThroughView_) ImageView::mouseDragged(event);
}

// --- CQShortcutKeyComboImage

namespace {

constexpr double kCapWidth = 13;
constexpr double kFirstCapX = 3;
constexpr double kSecondCapX = 19;

ui::Color dynamicGrey(double dark, double light) {
  return ui::Color::dynamic([dark, light](const ui::Appearance& appearance) {
    return QColor::fromRgbF(float(isDarkMode(appearance) ? dark : light),
                            float(isDarkMode(appearance) ? dark : light),
                            float(isDarkMode(appearance) ? dark : light), 1);
  });
}

const ui::Color& baseGrey() {
  static const ui::Color color = dynamicGrey(0.16, 0.62);
  return color;
}
const ui::Color& faceGrey() {
  static const ui::Color color = dynamicGrey(0.32, 0.84);
  return color;
}
const ui::Color& labelGrey() {
  static const ui::Color color = dynamicGrey(0.88, 0.22);
  return color;
}

void fillRounded(QPainter& painter, const QRectF& rect, const QColor& color) {
  QPainterPath path;
  path.addRoundedRect(rect, 2, 2);
  painter.fillPath(path, color);
}

// One key cap at x, in y-up image coordinates.
void drawKeyCap(QPainter& painter, double x, const QString& label) {
  fillRounded(painter, QRectF(x, 0.5, kCapWidth, 12), baseGrey().cgColor());
  fillRounded(painter, QRectF(x, 1.5, kCapWidth, 12.5), faceGrey().cgColor());
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPointSizeF(9); // the mini control size
  const QFontMetricsF metrics(font);
  const double height =
      metrics.boundingRect(QRectF(0, 0, kCapWidth, 1e6), Qt::TextWordWrap, label).height();
  const QRectF box(x, 1.5 + (12.5 - height) / 2, kCapWidth, height);
  // The painter draws y up; text is laid out top-down, so flip around the box.
  painter.save();
  painter.translate(0, box.top() + box.bottom());
  painter.scale(1, -1);
  painter.setFont(font);
  painter.setPen(labelGrey().cgColor());
  painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, label);
  painter.restore();
}

} // namespace

std::shared_ptr<ui::Image> CQShortcutKeyComboImage::image(const QString& keyboardKey,
                                                          const QString& keyboardKey2) {
  return ui::Image::withSize(QSizeF(35, 15), false, [keyboardKey, keyboardKey2](const QRectF&) {
    QPainter* painter = ui::currentPainter();
    if (!painter) return false;
    painter->setRenderHint(QPainter::Antialiasing);
    drawKeyCap(*painter, kFirstCapX, keyboardKey);
    drawKeyCap(*painter, kSecondCapX, keyboardKey2);
    return true;
  });
}

} // namespace zentact

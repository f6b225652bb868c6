#include "VantoCoreUI/Drawing/ImageHelpers.h"

#include "Fundex/AttributedStrings/TextAttributes.h"
#include "ui/menus/Menu.h"
#include "ui/view/View.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QPainter>

#include <cmath>
#include <limits>

namespace zentact {
namespace {

constexpr double kEmojiSide = 160;
constexpr double kEmojiFontSize = 144;
constexpr double kNeighbourReach = 2000;
constexpr double kMinimumSide = 100;

QByteArray encode(const ui::Image& image, const QByteArray& format, double quality) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(int(std::lround(quality * 100)));
  if (!writer.write(image.bitmap(1))) return {};
  return data;
}

bool writeFile(const QByteArray& data, const QString& path) {
  QFile file(path);
  return !data.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

std::shared_ptr<ui::Image> emptyEmojiImage() {
  QImage blank{int(kEmojiSide), int(kEmojiSide), QImage::Format_ARGB32_Premultiplied};
  blank.fill(Qt::transparent);
  return ui::Image::fromBitmap(blank, QSizeF(kEmojiSide, kEmojiSide));
}

} // namespace

QByteArray jpegRepresentation(const ui::Image& image, double compression) {
  return encode(image, "jpg", compression);
}

QByteArray pngRepresentation(const ui::Image& image) {
  return encode(image, "png", 1.0);
}

bool saveAsPng(const ui::Image& image, const QString& path) {
  return writeFile(pngRepresentation(image), path);
}

bool saveAsJpeg(const ui::Image& image, const QString& path) {
  return writeFile(jpegRepresentation(image, 1.0), path);
}

std::shared_ptr<ui::Image> scaleImage(const std::shared_ptr<ui::Image>& image, const QSizeF& size) {
  if (!image || !image->isValid()) return image;
  const QSizeF source = image->size();
  QRectF target(QPointF(0, 0), size);
  if (source != size) {
    const float wr = float(size.width() / source.width());
    const float hr = float(size.height() / source.height());
    const float scale = std::min(wr, hr);
    const QSizeF drawn(source.width() * scale, source.height() * scale);
    target = QRectF(QPointF(0, 0), drawn);
    if (hr > wr) target.moveTop((size.height() - drawn.height()) / 2);
    if (wr > hr) target.moveLeft((size.width() - drawn.width()) / 2);
  }
  QImage bitmap(int(size.width()), int(size.height()), QImage::Format_ARGB32_Premultiplied);
  bitmap.fill(Qt::transparent);
  {
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    image->draw(painter, target, QPainter::CompositionMode_Source);
  }
  auto scaled = ui::Image::fromBitmap(bitmap, size);
  scaled->setTemplate(image->isTemplate());
  return scaled;
}

std::shared_ptr<ui::Image> imageMaxSizedTo(const std::shared_ptr<ui::Image>& image,
                                           const QSizeF& size) {
  if (!image) return image;
  const QSizeF own = image->size();
  if (size.width() * size.height() > own.width() * own.height()) return image;
  return scaleImage(image, size);
}

std::shared_ptr<ui::Image> imageResizedTo(const std::shared_ptr<ui::Image>& image,
                                          const QSizeF& size) {
  if (!image || !image->isValid()) return image;
  const double w = std::round(size.width()), h = std::round(size.height());
  if (size.width() == 0 || size.height() == 0 || image->size().width() == 0 ||
      image->size().height() == 0 || w <= 0 || h <= 0)
    return image;
  QImage bitmap(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
  if (bitmap.isNull()) return image;
  bitmap.fill(Qt::transparent);
  {
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    image->draw(painter, QRectF(0, 0, w, h), QPainter::CompositionMode_Source);
  }
  auto resized = ui::Image::fromBitmap(bitmap, QSizeF(w, h));
  resized->setTemplate(image->isTemplate());
  return resized;
}

std::optional<QByteArray> jpegRepresentationLessThanSize(const std::shared_ptr<ui::Image>& image,
                                                         qint64 byteLimit) {
  if (!image) return std::nullopt;
  std::shared_ptr<ui::Image> candidate = image;
  double width = image->size().width(), height = image->size().height();
  while (true) {
    for (float factor = float(kStandardCompression) - 0.1f; factor > 0.3f; factor -= 0.1f) {
      const QByteArray data = jpegRepresentation(*candidate, factor);
      if (!data.isEmpty() && data.size() < byteLimit) return data;
    }
    height *= 0.75;
    if (height < kMinimumSide) return std::nullopt;
    width *= 0.75;
    if (width < kMinimumSide) return std::nullopt;
    candidate = imageResizedTo(image, QSizeF(std::round(width), std::round(height)));
  }
}

std::shared_ptr<ui::Image> compressUnderMegaBytes(const std::shared_ptr<ui::Image>& image,
                                                  double megaBytes, const QByteArray& format) {
  if (!image) return image;
  const double limit = megaBytes * 1024 * 1024;
  double factor = 1.0;
  QByteArray data = encode(*image, format, factor);
  if (limit > data.size()) return image;
  while (limit < data.size()) {
    factor *= 0.9;
    data = encode(*image, format, factor);
    if (factor <= 0.4) break;
  }
  QImage decoded;
  if (!decoded.loadFromData(data)) return image;
  return ui::Image::fromBitmap(decoded, image->size());
}

std::shared_ptr<ui::Image> imageFromEmoji(const QString& text) {
  QString emoji = text;
  bool isNumber = false;
  const uint codePoint = text.toUInt(&isNumber, 16);
  if (isNumber && !text.isEmpty()) {
    const char32_t character = codePoint;
    emoji = QString::fromUcs4(&character, 1);
  }
  if (emoji.isEmpty()) return emptyEmojiImage();
  QFont font(QStringLiteral("Noto Color Emoji"));
  font.setPixelSize(int(kEmojiFontSize));
  // Drawn at scale 2: 320 × 320 pixels for 160 × 160 points.
  QImage canvas{int(kEmojiSide * 2), int(kEmojiSide * 2), QImage::Format_ARGB32_Premultiplied};
  if (canvas.isNull()) return emptyEmojiImage();
  canvas.fill(Qt::transparent);
  canvas.setDevicePixelRatio(2);
  {
    QPainter painter(&canvas);
    painter.setFont(font);
    const QRectF bounds = QFontMetricsF(font).tightBoundingRect(emoji);
    // The bounds are y-down from the baseline: centre the glyph's box in the canvas.
    const double x = std::floor((kEmojiSide - bounds.width()) / 2 - bounds.x() + 0.5);
    const double y = std::floor((kEmojiSide - bounds.height()) / 2 - bounds.y() + 0.5);
    painter.drawText(QPointF(x, y), emoji);
  }
  return ui::Image::fromBitmap(canvas, QSizeF(kEmojiSide, kEmojiSide));
}

double distanceToTrailingView(const ui::View& view) {
  double best = std::numeric_limits<double>::max();
  const ui::View* super = view.superview();
  if (!super) return best;
  const QRectF own = view.frame();
  for (const auto& sibling : super->subviews()) {
    if (sibling.get() == &view) continue;
    const QRectF strip(sibling->frame().left(), sibling->frame().top(), 1,
                       sibling->frame().height());
    const double gap = strip.left() - own.right();
    const bool overlaps = strip.top() < own.bottom() && own.top() < strip.bottom();
    if (gap >= 0 && gap <= kNeighbourReach && overlaps) best = std::min(best, gap);
  }
  return best;
}

std::vector<ui::View*> viewsWithoutTag(const ui::View& view, int tag) {
  std::vector<ui::View*> found;
  for (const auto& subview : view.subviews())
    if (subview->tag() != tag) found.push_back(subview.get());
  return found;
}

ui::MenuItem* itemWithTitlePrefix(const ui::Menu& menu, const QString& prefix) {
  for (const auto& item : menu.items())
    if (item->title().startsWith(prefix, Qt::CaseSensitive)) return item.get();
  return nullptr;
}

ui::MenuItem* addItemWithTitle(ui::Menu& menu, const std::optional<QString>& title,
                               const std::optional<QColor>& color, const QString& action) {
  auto item = std::make_shared<ui::MenuItem>(title.value_or(QString()));
  if (color) {
    item->setAttributedTitle(basis::AttributedString(
        item->title(),
        {{attributed::kForegroundColorAttribute, attributed::colorValue(*color)},
         {attributed::kFontAttribute, attributed::fontValue(QApplication::font("QMenu"))}}));
  }
  item->setAction(action);
  return menu.addItem(std::move(item));
}

void insertItemInSortOrder(ui::Menu& menu, std::shared_ptr<ui::MenuItem> item, int afterIndex) {
  const auto& items = menu.items();
  for (int i = std::max(0, afterIndex); i < int(items.size()); ++i) {
    if (QString::compare(items[i]->title(), item->title(), Qt::CaseInsensitive) > 0) {
      menu.insertItem(std::move(item), i);
      return;
    }
  }
  menu.addItem(std::move(item));
}

} // namespace zentact

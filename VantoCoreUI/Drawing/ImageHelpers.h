#pragma once
// Contact photos scaled, re-encoded under a byte budget and saved; emoji turned into
// images for icons; the gap from a view to its right-hand neighbour; menu items found by
// title prefix and inserted in sort order. Images are encoded from their bitmap at one
// pixel per point. Main thread only.

#include "ui/image/Image.h"

#include <QByteArray>
#include <QColor>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace ui {
class Menu;
class MenuItem;
class View;
} // namespace ui

namespace zentact {

inline constexpr double kStandardCompression = 0.9;

// JPEG (quality factor 0 to 1) and PNG data of the image; empty when encoding fails.
QByteArray jpegRepresentation(const ui::Image& image, double compression);
QByteArray pngRepresentation(const ui::Image& image);
// Not atomic; false when writing fails.
bool saveAsPng(const ui::Image& image, const QString& path);
bool saveAsJpeg(const ui::Image& image, const QString& path);

// The image fitted, aspect kept and centred, into a new W × H image; an invalid image
// comes back unchanged.
std::shared_ptr<ui::Image> scaleImage(const std::shared_ptr<ui::Image>& image, const QSizeF& size);
// The image itself when the size's area exceeds its own (no enlargement), else scaled.
std::shared_ptr<ui::Image> imageMaxSizedTo(const std::shared_ptr<ui::Image>& image,
                                           const QSizeF& size);
// The image stretched to the rounded size (aspect not kept); the image itself for zero or
// negative sizes or an invalid image.
std::shared_ptr<ui::Image> imageResizedTo(const std::shared_ptr<ui::Image>& image,
                                          const QSizeF& size);
// JPEG data shorter than the limit: lower qualities first (0.8 down to 0.4), then the
// image shrunk by a quarter per side and step; none once a side would drop below 100.
std::optional<QByteArray> jpegRepresentationLessThanSize(const std::shared_ptr<ui::Image>& image,
                                                         qint64 byteLimit);
// The image re-encoded in the format ("jpg", "png") at falling quality until it fits the
// limit (quality stops at 0.4); the image itself when it fits already.
std::shared_ptr<ui::Image> compressUnderMegaBytes(const std::shared_ptr<ui::Image>& image,
                                                  double megaBytes, const QByteArray& format);
// A 160 × 160 point image of the emoji (text that reads as a hexadecimal number is taken
// as a code point); empty for empty text or when drawing fails.
std::shared_ptr<ui::Image> imageFromEmoji(const QString& text);

// The smallest gap from the view's right edge to a sibling starting to its right within
// 2000 points that overlaps it vertically; the largest double without one.
double distanceToTrailingView(const ui::View& view);
std::vector<ui::View*> viewsWithoutTag(const ui::View& view, int tag);

// The first item whose title begins (case-sensitively) with the prefix.
ui::MenuItem* itemWithTitlePrefix(const ui::Menu& menu, const QString& prefix);
// A new item (title "" for none) with the action and no target, appended; with a colour
// its attributed title is the title in that colour and the menu font.
ui::MenuItem* addItemWithTitle(ui::Menu& menu, const std::optional<QString>& title,
                               const std::optional<QColor>& color, const QString& action);
// Inserted before the first item from the index on whose title sorts after the item's
// (ignoring case), else appended.
void insertItemInSortOrder(ui::Menu& menu, std::shared_ptr<ui::MenuItem> item, int afterIndex);

} // namespace zentact

#pragma once
// Tinting template images in a colour chosen at run time, a process-wide cache of
// tinted images, aspect-fit resizing and striped pattern images.
//
// Blend modes are QPainter's composition modes. A tinted image is a copy of the source
// filled with the colour through the mode when the source is a template, through
// source-in otherwise (so only its opaque pixels take the colour); the copy is never a
// template. Main thread for drawing; the cache is thread-safe.

#include "ui/appearance/Appearance.h"
#include "ui/image/Image.h"

#include <QPainter>

#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace zentact {

std::shared_ptr<ui::Image> tintedImage(const ui::Image& image, const ui::Color& color,
                                       QPainter::CompositionMode blendMode);

// The image fitted into the box by its longer side (the height decides for squares),
// each side truncated to whole points; it may grow. None without an image or for an
// image without size.
std::shared_ptr<ui::Image> resizeImage(const std::shared_ptr<ui::Image>& image,
                                       const QSizeF& maxSize);
// A template image gets the fitted size itself and is returned; any other image is
// resized into a new one.
std::shared_ptr<ui::Image> scaleToSize(const std::shared_ptr<ui::Image>& image, const QSizeF& size);

struct PatternStyle {
  enum class Kind { diagonal, horizontal };
  Kind kind = Kind::diagonal;
  double lineWidth = 1;
  // Distance between stripes; callers pass a positive one (others draw nothing).
  double spacing = 4;
  static PatternStyle diagonal(double lineWidth, double spacing) {
    return {Kind::diagonal, lineWidth, spacing};
  }
  static PatternStyle horizontal(double lineWidth, double spacing) {
    return {Kind::horizontal, lineWidth, spacing};
  }
};
// Stripes of the colour with round caps: rising at 45 degrees, or horizontal from y 0
// while below height + line width.
std::shared_ptr<ui::Image> generatePattern(const QSizeF& size, const ui::Color& color,
                                           const PatternStyle& style);
// The stripes generatePattern strokes, as line segments in the image's y-up space.
std::vector<QLineF> patternSegments(const QSizeF& size, const PatternStyle& style);

// Tinted images by image name, packed colour (alpha left out) and blend mode. Evicts by
// count (200) and by approximate bitmap bytes (50 MiB), oldest use first.
class ImageTintCache {
public:
  static constexpr std::size_t kCountLimit = 200;
  static constexpr std::int64_t kTotalCostLimit = 50LL * 1024 * 1024;

  static ImageTintCache& shared();
  ImageTintCache() = default;

  // The named image tinted; none (and nothing cached) when no image has the name.
  std::shared_ptr<ui::Image> tintedImage(const QString& name, const ui::Color& color,
                                         QPainter::CompositionMode blendMode);
  // The given image tinted; the name only keys the cache, so a hit returns the cached
  // image without looking at this one.
  std::shared_ptr<ui::Image> tintedImage(const ui::Image& image, const QString& name,
                                         const ui::Color& color,
                                         QPainter::CompositionMode blendMode);
  void clearCache();
  std::size_t count() const;

private:
  struct Entry {
    std::shared_ptr<ui::Image> image;
    std::int64_t cost = 0;
    std::list<QString>::iterator use;
  };
  std::shared_ptr<ui::Image> find(const QString& key);
  void store(const QString& key, std::shared_ptr<ui::Image> image);

  mutable std::mutex mutex_;
  std::unordered_map<QString, Entry> entries_;
  std::list<QString> uses_; // most recent first
  std::int64_t totalCost_ = 0;
};

} // namespace zentact

#pragma once
// ui::Image: a picture with a size in points, drawn at whatever scale the painter has.
// Its content is a bitmap (with its own pixel size), an SVG document (drawn sharp at
// any scale), or a drawing handler (a block that draws the image into a rectangle,
// called for each new scale). A template image is a mask: only its alpha counts, and
// whoever draws it picks the colour.
//
// Names: named() answers images registered under a name, then the system symbols: a
// name of a bundled symbol ("plus", "chevron.down", …; the "sys-" prefix of icon names
// is the caller's to strip) gives a template SVG image. None for unknown names.
//
// Images are shared and may be changed by their owner (size, template); main thread.

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace ui {

class Image {
public:
  using DrawingHandler = std::function<bool(const QRectF& destination)>;

  // A bitmap; with no size given, its pixel size over its device pixel ratio.
  static std::shared_ptr<Image> fromBitmap(const QImage& bitmap,
                                           std::optional<QSizeF> size = std::nullopt);
  // An SVG document; none when the data is no SVG. The size defaults to the document's.
  static std::shared_ptr<Image> fromSvg(const QByteArray& svg,
                                        std::optional<QSizeF> size = std::nullopt);
  // A drawing handler run with the current painter (ui::currentPainter) set up in the
  // image's coordinates (y up unless flipped); false from the handler leaves it empty.
  static std::shared_ptr<Image> withSize(const QSizeF& size, bool flipped, DrawingHandler handler);
  // Image files (PNG, JPEG, SVG, …) by path; none when unreadable.
  static std::shared_ptr<Image> fromFile(const QString& path);

  // Registered images first, then the bundled system symbols; none when unknown.
  static std::shared_ptr<Image> named(const QString& name);
  // A system symbol by name (a template image); none when not bundled.
  static std::shared_ptr<Image> systemSymbol(const QString& name);
  // Registers (or with nullptr removes) an image under a name for named().
  static void setNamed(const QString& name, std::shared_ptr<Image> image);
  // The folder of the bundled symbols ("<name>.svg").
  static QString symbolFolder();

  QString name() const { return name_; }
  QSizeF size() const { return size_; }
  void setSize(const QSizeF& size);
  bool isTemplate() const { return template_; }
  void setTemplate(bool isTemplate) { template_ = isTemplate; }
  bool isValid() const;
  std::shared_ptr<Image> copy() const;

  // The image as a bitmap at a scale (size × scale pixels, device pixel ratio set).
  QImage bitmap(double scale = 1) const;
  // Draws the image into the rectangle (in the painter's space, y up or down as the
  // painter has it; the picture stays upright) with a composition mode and opacity.
  void draw(QPainter& painter, const QRectF& rect, int compositionMode = 0,
            double fraction = 1) const;
  // PNG bytes of the bitmap at a scale.
  QByteArray pngData(double scale = 1) const;

private:
  Image() = default;
  QString name_;
  QSizeF size_;
  bool template_ = false;
  bool flipped_ = false;
  QImage bitmap_;
  QByteArray svg_;
  DrawingHandler handler_;
  // The last rendering and its scale (drawing handlers and SVGs render per scale).
  mutable QImage cache_;
  mutable double cacheScale_ = 0;
  mutable QString cacheAppearance_;
};

} // namespace ui

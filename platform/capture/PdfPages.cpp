#include "capture/PdfPages.h"

#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace capture {

namespace {

std::unique_ptr<poppler::document> load(const QByteArray& data) {
  std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(data.constData(), int(data.size())));
  if (!document || document->is_locked()) return nullptr;
  return document;
}

} // namespace

bool isPdfData(const QByteArray& data) {
  return data.startsWith("%PDF-");
}

std::optional<PdfInfo> pdfInfo(const QByteArray& data) {
  const auto document = load(data);
  if (!document) return std::nullopt;
  PdfInfo info;
  info.pageCount = document->pages();
  if (info.pageCount > 0) {
    std::unique_ptr<poppler::page> page(document->create_page(0));
    if (page) {
      const poppler::rectf rect = page->page_rect();
      info.firstPageSize = QSizeF(rect.width(), rect.height());
    }
  }
  return info;
}

std::optional<QImage> renderPdfPage(const QByteArray& data, int pageIndex, int pixelWidth,
                                    int pixelHeight) {
  const auto document = load(data);
  if (!document || pageIndex < 0 || pageIndex >= document->pages()) return std::nullopt;
  std::unique_ptr<poppler::page> page(document->create_page(pageIndex));
  if (!page || pixelWidth < 1 || pixelHeight < 1) return std::nullopt;
  const poppler::rectf rect = page->page_rect();
  if (!(rect.width() > 0) || !(rect.height() > 0)) return std::nullopt;
  poppler::page_renderer renderer;
  renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
  renderer.set_paper_color(0xffffffff);
  renderer.set_image_format(poppler::image::format_argb32);
  const double xres = 72.0 * pixelWidth / rect.width();
  const double yres = 72.0 * pixelHeight / rect.height();
  const poppler::image rendered =
      renderer.render_page(page.get(), xres, yres, 0, 0, pixelWidth, pixelHeight);
  if (!rendered.is_valid()) return std::nullopt;
  QImage image(pixelWidth, pixelHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  const QImage source(reinterpret_cast<const uchar*>(rendered.const_data()), rendered.width(),
                      rendered.height(), rendered.bytes_per_row(), QImage::Format_ARGB32);
  for (int y = 0; y < std::min(pixelHeight, source.height()); ++y)
    std::memcpy(image.scanLine(y), source.constScanLine(y),
                size_t(std::min(pixelWidth, source.width())) * 4);
  return image.convertToFormat(QImage::Format_RGB888);
}

} // namespace capture

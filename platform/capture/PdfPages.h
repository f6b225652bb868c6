#pragma once
// PDF documents (poppler-cpp): whether bytes are a PDF, how many pages it has, and one
// page rendered to a bitmap on white.
//
// Thread-safety: pure functions; any thread.

#include <QByteArray>
#include <QImage>
#include <QSizeF>

#include <optional>

namespace capture {

// The bytes start with the PDF header ("%PDF-").
bool isPdfData(const QByteArray& data);

struct PdfInfo {
  int pageCount = 0;
  // The first page's size in points (none without pages).
  std::optional<QSizeF> firstPageSize;
};
// None when the bytes are no readable PDF (damaged, or locked with a password).
std::optional<PdfInfo> pdfInfo(const QByteArray& data);

// The page rendered into a pixelWidth × pixelHeight RGB bitmap (no alpha) on opaque
// white; none when the document or page cannot be read or rendered.
std::optional<QImage> renderPdfPage(const QByteArray& data, int pageIndex, int pixelWidth,
                                    int pixelHeight);

} // namespace capture

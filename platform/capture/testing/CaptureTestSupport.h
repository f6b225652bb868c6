#pragma once
// Offscreen pictures for the tests of capture and its users: a Qt GUI application on
// the offscreen platform (fonts and painting need one), a business card drawn in DejaVu
// Sans with optional QR codes, and PDFs made with QPdfWriter. Header only; tests only.

#include "capture/QRCode.h"

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>

namespace capture::testing {

inline void ensureGuiApplication() {
  if (QGuiApplication::instance()) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "capture_tests";
  static char* argv[] = {name, nullptr};
  static QGuiApplication application(argc, argv);
}

// A 1400 × 700 white card: one line of black DejaVu Sans text per entry down its left
// side, and a 300-pixel QR code per entry of `codes` down its right side.
inline QImage businessCard(const QStringList& lines, const QStringList& codes = {}) {
  ensureGuiApplication();
  QImage card(1400, 700, QImage::Format_RGB32);
  card.fill(Qt::white);
  QPainter painter(&card);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(40);
  painter.setFont(font);
  painter.setPen(Qt::black);
  int y = 110;
  for (const QString& line : lines) {
    painter.drawText(60, y, line);
    y += 90;
  }
  int top = 20;
  for (const QString& code : codes) {
    painter.drawImage(1080, top, *qrCodeImage(code.toUtf8(), QRErrorCorrection::medium, 300));
    top += 340;
  }
  return card;
}

// A PDF of 252 × 144-point pages, each showing `content` over the whole page (a black
// left half when the image is null).
inline QByteArray pdfWithPages(int pages, const QImage& content = QImage()) {
  ensureGuiApplication();
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setPageSize(QPageSize(QSizeF(252, 144), QPageSize::Point));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  writer.setResolution(300);
  QPainter painter(&writer);
  for (int page = 0; page < pages; ++page) {
    if (page > 0) writer.newPage();
    if (content.isNull())
      painter.fillRect(QRectF(0, 0, 525, 600), Qt::black);
    else
      painter.drawImage(QRectF(0, 0, 1050, 600), content);
  }
  painter.end();
  return data;
}

} // namespace capture::testing

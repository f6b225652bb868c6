#include "capture/PdfPages.h"
#include "capture/QRCode.h"
#include "capture/TextRecognition.h"

#include "capture/testing/CaptureTestSupport.h"

#include "basis/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace {

const QString kVCard = QStringLiteral(
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Müller;Jürgen;;;\r\nFN:Jürgen Müller\r\nTEL:+49 30 "
    "1234567\r\nEND:VCARD\r\n");

QString runProgram(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000) || process.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString()
                  << " failed: " << process.readAllStandardError().toStdString();
    return QString();
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(QRCodeTest, RoundTripThroughEncoderAndDetector) {
  capture::testing::ensureGuiApplication();
  const auto image = capture::qrCodeImage(kVCard.toUtf8(), capture::QRErrorCorrection::medium, 600);
  ASSERT_TRUE(image);
  EXPECT_EQ(capture::detectQRCodeMessages(*image, capture::QRDetectorAccuracy::low),
            QStringList{kVCard});
  // A blank picture holds no code.
  QImage blank(300, 300, QImage::Format_RGB32);
  blank.fill(Qt::white);
  EXPECT_TRUE(capture::detectQRCodeMessages(blank, capture::QRDetectorAccuracy::high).isEmpty());
  // Too much text for any QR code.
  EXPECT_FALSE(capture::qrCodeImage(QByteArray(8000, 'x'), capture::QRErrorCorrection::high, 600));
}

TEST(QRCodeTest, InterchangesWithTheCommandLineTools) {
  capture::testing::ensureGuiApplication();
  const QString folder = basis::testing::makeTempDir(QStringLiteral("qr"));
  // Our image, read by zbar's own program.
  const QString ours = folder + QStringLiteral("/ours.png");
  ASSERT_TRUE(capture::qrCodeImage(QByteArrayLiteral("https://example.com/card"),
                                   capture::QRErrorCorrection::low, 300)
                  ->save(ours));
  EXPECT_EQ(
      runProgram(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), ours})
          .trimmed(),
      u"https://example.com/card");
  // The qrencode program's image, read by our detector.
  const QString theirs = folder + QStringLiteral("/theirs.png");
  runProgram(QStringLiteral("qrencode"),
             {QStringLiteral("-s"), QStringLiteral("6"), QStringLiteral("-o"), theirs, kVCard});
  QImage image;
  ASSERT_TRUE(image.load(theirs));
  EXPECT_EQ(capture::detectQRCodeMessages(image, capture::QRDetectorAccuracy::high),
            QStringList{kVCard});
}

TEST(TextRecognitionTest, ReadsTheLinesOfADrawnCard) {
  const QImage card = capture::testing::businessCard({QStringLiteral("Jane Appleseed"),
                                                      QStringLiteral("+1 415 555 0100"),
                                                      QStringLiteral("jane@example.com")});
  const QStringList lines = capture::recognizeTextLines(card);
  ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(lines[0], u"Jane Appleseed");
  EXPECT_EQ(lines[1], u"+1 415 555 0100");
  EXPECT_EQ(lines[2], u"jane@example.com");
  EXPECT_TRUE(capture::recognizeTextLines(capture::testing::businessCard({})).isEmpty());
}

TEST(PdfPagesTest, CountsAndRendersPages) {
  const QByteArray one = capture::testing::pdfWithPages(1);
  ASSERT_TRUE(capture::isPdfData(one));
  const auto info = capture::pdfInfo(one);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->pageCount, 1);
  EXPECT_NEAR(info->firstPageSize->width(), 252, 1);
  const auto image = capture::renderPdfPage(one, 0, 1050, 600);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), QSize(1050, 600));
  EXPECT_EQ(QColor(image->pixel(100, 100)), QColor(Qt::black));  // the drawn quarter
  EXPECT_EQ(QColor(image->pixel(1000, 550)), QColor(Qt::white)); // paper
  EXPECT_EQ(capture::pdfInfo(capture::testing::pdfWithPages(2))->pageCount, 2);
  EXPECT_FALSE(capture::pdfInfo(QByteArrayLiteral("%PDF-1.4 damaged")));
  EXPECT_FALSE(capture::renderPdfPage(one, 1, 10, 10));
}

} // namespace

#include "capture/BusinessCardImageAnalyzer.h"
#include "capture/QRCodeGeneratorWC.h"

#include "basis/dispatch/TestLoop.h"
#include "basis/tasks/TaskHandle.h"
#include "basis/testing/TestSupport.h"
#include "capture/QRCode.h"
#include "capture/testing/CaptureTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zentact {
namespace {

using capture::testing::pdfWithPages;

const QString kVCard =
    QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jane Appleseed\r\nEND:VCARD\r\n");

QImage card(const QStringList& lines, const QStringList& codes = {}) {
  return capture::testing::businessCard(lines, codes);
}

template <class T>
T run(basis::TestLoop& loop, basis::Task<T> task, std::exception_ptr* error = nullptr) {
  std::optional<T> value;
  std::exception_ptr failure;
  bool done = false;
  auto runner = [](basis::Task<T> t, std::optional<T>* out, std::exception_ptr* err,
                   bool* finished) -> basis::Task<void> {
    try {
      out->emplace(co_await std::move(t));
    } catch (...) {
      *err = std::current_exception();
    }
    *finished = true;
  };
  basis::detach(runner(std::move(task), &value, &failure, &done), basis::DispatchQueue::main());
  EXPECT_TRUE(loop.runUntil([&] { return done; }, 600));
  if (error)
    *error = failure;
  else if (failure)
    std::rethrow_exception(failure);
  return value.value_or(T{});
}

int errorCode(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const basis::ErrorException& e) {
    EXPECT_EQ(e.error().domain(), kBusinessCardImageErrorDomain);
    return int(e.error().code());
  } catch (...) {
    return -1;
  }
}

using Recognition = BusinessCardImageAnalyzer::Recognition;

TEST(BusinessCardImageAnalyzerTest, VCardCodeWinsOverPrintedText) {
  basis::TestLoop loop;
  BusinessCardImageAnalyzer analyzer;
  const QStringList printed{QStringLiteral("Jane Appleseed"), QStringLiteral("+1 415 555 0100"),
                            QStringLiteral("jane@example.com")};
  EXPECT_EQ(run(loop, analyzer.recognizeText(card(printed, {kVCard}))),
            (Recognition{Recognition::Kind::vCard, kVCard}));
  // A web address code, or markers in lower case, leave the printed text to recognise.
  const Recognition text = run(
      loop, analyzer.recognizeText(card(printed, {QStringLiteral("https://example.com/jane")})));
  EXPECT_EQ(text.kind, Recognition::Kind::text);
  EXPECT_EQ(text.text, printed.join(QLatin1Char('\n')));
  EXPECT_EQ(run(loop, analyzer.recognizeText(card({}, {kVCard.toLower()}))).kind,
            Recognition::Kind::text);
  EXPECT_EQ(run(loop, analyzer.recognizeText(card({}))),
            (Recognition{Recognition::Kind::text, QString()}));
}

TEST(BusinessCardImageAnalyzerTest, LoadsFilesBytesImagesAndSinglePagePdfs) {
  basis::TestLoop loop;
  BusinessCardImageAnalyzer analyzer;
  const QImage printed = card({QStringLiteral("Jane Appleseed")});
  const QImage fromImage =
      run(loop, analyzer.loadImage(BusinessCardImageAnalyzer::Source::image(printed)));
  EXPECT_EQ(fromImage.size(), printed.size());

  const QByteArray pdf = pdfWithPages(1, printed);
  const QImage page = run(loop, analyzer.loadImage(BusinessCardImageAnalyzer::Source::data(pdf)));
  EXPECT_EQ(page.size(), QSize(1050, 600)); // 252 × 144 points at 300 pixels per inch
  EXPECT_EQ(run(loop, analyzer.recognizeText(page)).text, u"Jane Appleseed");

  std::exception_ptr error;
  run(loop, analyzer.loadImage(BusinessCardImageAnalyzer::Source::data(pdfWithPages(2, printed))),
      &error);
  EXPECT_EQ(errorCode(error), kBusinessCardMultiplePagesCode);

  const QString folder = basis::testing::makeTempDir(QStringLiteral("cards"));
  QFile text(folder + QStringLiteral("/not-an-image.png"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("just text");
  text.close();
  run(loop, analyzer.loadImage(BusinessCardImageAnalyzer::Source::file(text.fileName())), &error);
  EXPECT_EQ(errorCode(error), kBusinessCardNoImageCode);
  try {
    std::rethrow_exception(error);
  } catch (const basis::ErrorException& e) {
    EXPECT_EQ(e.error().localizedDescription(), u"Failed to load image");
  }
}

TEST(QRCodeGeneratorWCTest, WritesTheVCardOfAQRCodeImage) {
  basis::TestLoop loop;
  const QString folder = basis::testing::makeTempDir(QStringLiteral("qrimages"));
  const QString both = folder + QStringLiteral("/both.png");
  ASSERT_TRUE(card({}, {QStringLiteral("https://example.com/x"), kVCard}).save(both));

  std::optional<std::optional<QString>> delivered;
  QRCodeGeneratorWC::detectAndExtractVCFFromImagePath(
      both, [&](std::optional<QString> path) { delivered = path; });
  ASSERT_TRUE(loop.runUntil([&] { return delivered.has_value(); }, 600));
  ASSERT_TRUE(*delivered);
  const QFileInfo file(**delivered);
  EXPECT_TRUE(file.fileName().startsWith(u"qr_extracted_"));
  EXPECT_TRUE(file.fileName().endsWith(u".vcf"));
  EXPECT_EQ(file.dir().dirName(), u"Temp");
  QFile written(file.filePath());
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(written.readAll()), kVCard);

  // Two files written at once never share a name.
  loop.clock().advance(0.001);
  EXPECT_NE(run(loop, QRCodeGeneratorWC::saveVCardToTemporaryFile(kVCard)), **delivered);

  const QString url = folder + QStringLiteral("/url.png");
  ASSERT_TRUE(card({}, {QStringLiteral("https://example.com/x")}).save(url));
  EXPECT_FALSE(run(loop, QRCodeGeneratorWC::detectAndExtractVCF(url)));
  QFile text(folder + QStringLiteral("/text.png"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a picture");
  text.close();
  EXPECT_FALSE(run(loop, QRCodeGeneratorWC::detectAndExtractVCF(text.fileName())));
}

} // namespace
} // namespace zentact

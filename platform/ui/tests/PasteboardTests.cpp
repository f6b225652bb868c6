// Pasteboards of items and types, the clipboard underneath the general one, and RTF.

#include "ui/pasteboard/Pasteboard.h"
#include "ui/pasteboard/RichText.h"
#include "ui/testing/Scene.h"

#include "Fundex/AttributedStrings/TextAttributes.h"
#include "Fundex/Font/FontStringForm.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

namespace attr = zentact::attributed;

TEST(Pasteboard, ItemsTypesAndLazyProviders) {
  ui::testing::Scene scene;
  ui::Pasteboard& board = ui::Pasteboard::withName(QStringLiteral("test-items"));
  const long before = board.changeCount();
  EXPECT_EQ(board.clearContents(), before + 1);

  int asked = 0;
  auto first = std::make_shared<ui::PasteboardItem>();
  first->setString(QStringLiteral("Ada"), ui::kPasteboardTypeString);
  first->setDataProvider(
      [&](const QString& type) -> std::optional<QByteArray> {
        ++asked;
        return type == ui::kPasteboardTypeVCard ? std::optional<QByteArray>("BEGIN:VCARD")
                                                : std::nullopt;
      },
      {ui::kPasteboardTypeVCard, ui::kPasteboardTypeHTML});
  auto second = std::make_shared<ui::PasteboardItem>();
  second->setData(QByteArray("\xff\xfe", 2), ui::kPasteboardTypeString);
  board.writeObjects({first, second});

  EXPECT_EQ(asked, 0) << "nothing read yet";
  EXPECT_EQ(board.types(), (QStringList{ui::kPasteboardTypeString, ui::kPasteboardTypeVCard,
                                        ui::kPasteboardTypeHTML}));
  EXPECT_EQ(board.availableType({ui::kPasteboardTypeRTF, ui::kPasteboardTypeVCard}),
            ui::kPasteboardTypeVCard);
  EXPECT_EQ(board.dataForType(ui::kPasteboardTypeVCard), QByteArray("BEGIN:VCARD"));
  EXPECT_EQ(board.dataForType(ui::kPasteboardTypeVCard), QByteArray("BEGIN:VCARD"));
  EXPECT_FALSE(board.dataForType(ui::kPasteboardTypeHTML)) << "the provider had none";
  EXPECT_EQ(asked, 2) << "once per type";
  EXPECT_EQ(board.stringForType(ui::kPasteboardTypeString), QStringLiteral("Ada"));
  EXPECT_FALSE(board.pasteboardItems()[1]->stringForType(ui::kPasteboardTypeString))
      << "bytes that are not UTF-8 read as absent";
  EXPECT_FALSE(board.canReadItemWithDataConformingToTypes({ui::kPasteboardTypePNG}));
}

TEST(Pasteboard, TypesAndMimeTypes) {
  struct Row {
    QString type;
    QString mime;
  };
  const std::vector<Row> rows = {
      {ui::kPasteboardTypeString, "text/plain;charset=utf-8"},
      {ui::kPasteboardTypeRTF, "text/rtf"},
      {ui::kPasteboardTypeHTML, "text/html"},
      {ui::kPasteboardTypePNG, "image/png"},
      {ui::kPasteboardTypeVCard, "text/vcard"},
      {"com.example.contact-row", "application/x-zentact-pasteboard-com.example.contact-row"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ui::Pasteboard::mimeTypeForType(row.type), row.mime);
    EXPECT_EQ(ui::Pasteboard::typeForMimeType(row.mime), row.type);
  }
  EXPECT_EQ(ui::Pasteboard::typeForMimeType("text/plain"), ui::kPasteboardTypeString);
  EXPECT_EQ(ui::Pasteboard::typeForMimeType("application/rtf"), ui::kPasteboardTypeRTF);
  EXPECT_EQ(ui::Pasteboard::typeForMimeType("application/x-unknown"), QString());
}

TEST(Pasteboard, TheGeneralBoardIsTheClipboard) {
  ui::testing::Scene scene;
  ui::Pasteboard& general = ui::Pasteboard::general();
  general.clearContents();
  general.setString(QStringLiteral("Grüße"), ui::kPasteboardTypeString);
  general.setData("{\\rtf1 x}", ui::kPasteboardTypeRTF);
  const QMimeData* out = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(out);
  EXPECT_EQ(out->text(), QStringLiteral("Grüße"));
  EXPECT_EQ(out->data("text/rtf"), QByteArray("{\\rtf1 x}"));

  // Another program copies text, a vCard and two URLs.
  const long before = general.changeCount();
  auto* theirs = new QMimeData;
  theirs->setText(QStringLiteral("other"));
  theirs->setData("text/x-vcard", "BEGIN:VCARD");
  theirs->setData("application/x-unknown", "ignored");
  theirs->setUrls({QUrl::fromLocalFile("/tmp/a.vcf"), QUrl("https://example.com/b")});
  QGuiApplication::clipboard()->setMimeData(theirs);
  EXPECT_GT(general.changeCount(), before);
  EXPECT_EQ(general.stringForType(ui::kPasteboardTypeString), QStringLiteral("other"));
  EXPECT_EQ(general.dataForType(ui::kPasteboardTypeVCard), QByteArray("BEGIN:VCARD"));
  const ui::PasteboardItems items = general.pasteboardItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->stringForType(ui::kPasteboardTypeFileURL),
            QStringLiteral("file:///tmp/a.vcf"));
  EXPECT_EQ(items[1]->stringForType(ui::kPasteboardTypeURL),
            QStringLiteral("https://example.com/b"));
  EXPECT_FALSE(general.availableType({ui::kPasteboardTypeRTF}).size());
}

basis::AttributedString sampleText() {
  basis::AttributedString text(QStringLiteral("Plain {braces} \\ and ümlaut ✓\n"));
  const auto add = [&](const QString& piece, basis::AttributedString::Attributes a) {
    text.append(basis::AttributedString(piece, a));
  };
  // The stored font form keeps weights of the system font only.
  const QFont bold = zentact::fonts::systemFont(15, zentact::fonts::SystemFontWeight::bold);
  add(QStringLiteral("bold red"),
      {{attr::kFontAttribute, attr::fontValue(bold)},
       {attr::kForegroundColorAttribute, attr::colorValue(QColor(200, 10, 20))}});
  add(QStringLiteral(" under"), {{attr::kUnderlineStyleAttribute, attr::kSingleLineStyle}});
  add(QStringLiteral(" link"),
      {{attr::kLinkAttribute, QStringLiteral("https://example.com/?a=1")}});
  attr::ParagraphStyle centered;
  centered.alignment = attr::TextAlignment::center;
  add(QStringLiteral("\ncentered"),
      {{attr::kParagraphStyleAttribute, attr::paragraphStyleValue(centered)}});
  return text;
}

TEST(RichText, WritesAndReadsStyledText) {
  ui::testing::Scene scene;
  const basis::AttributedString text = sampleText();
  const QByteArray rtf = ui::rtfFromAttributedString(text);
  const auto back = ui::attributedStringFromRtf(rtf);
  ASSERT_TRUE(back) << rtf.toStdString();
  EXPECT_EQ(back->string(), text.string());

  const auto at = [&](const QString& piece) { return back->string().indexOf(piece); };
  const auto font = attr::fontFromValue(back->attribute(attr::kFontAttribute, at("bold")));
  ASSERT_TRUE(font);
  EXPECT_TRUE(font->bold()) << rtf.toStdString();
  EXPECT_EQ(font->pointSizeF(), 15);
  EXPECT_EQ(attr::colorFromValue(back->attribute(attr::kForegroundColorAttribute, at("red"))),
            QColor(200, 10, 20));
  EXPECT_EQ(back->attribute(attr::kUnderlineStyleAttribute, at("under")).toInt(), 1);
  EXPECT_EQ(back->attribute(attr::kLinkAttribute, at("link")).toString(),
            QStringLiteral("https://example.com/?a=1"));
  EXPECT_TRUE(back->attribute(attr::kLinkAttribute, at("Plain")).isNull());
  const auto style = attr::paragraphStyleFromValue(
      back->attribute(attr::kParagraphStyleAttribute, at("centered")));
  ASSERT_TRUE(style);
  EXPECT_EQ(style->alignment, attr::TextAlignment::center);
  // Writing what was read gives the same document again.
  EXPECT_EQ(ui::rtfFromAttributedString(*back),
            ui::rtfFromAttributedString(
                *ui::attributedStringFromRtf(ui::rtfFromAttributedString(*back))));
}

TEST(RichText, ReadsWhatOtherProgramsWrite) {
  ui::testing::Scene scene;
  struct Row {
    const char* rtf;
    QString text;
  };
  const std::vector<Row> rows = {
      {"{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Helvetica;}{\\*\\generator x;}\\f0 Hi\\par}", "Hi\n"},
      {"{\\rtf1 caf\\'e9 \\'93q\\'94}", u"café “q”"_qs},
      {"{\\rtf1\\uc2 \\u8364\\'80\\'80 x}", u"€ x"_qs},
      {"{\\rtf1 a{\\*\\unknowndest skipped}b{\\pict 0102}c}", "abc"},
      {"{\\rtf1 tab\\tab end\\line}", "tab\tend\n"},
      // What follows the document's group is not part of it.
      {"{\\rtf1 x}}\n\0", "x"},
  };
  for (const Row& row : rows) {
    const auto read = ui::attributedStringFromRtf(row.rtf);
    ASSERT_TRUE(read) << row.rtf;
    EXPECT_EQ(read->string(), row.text) << row.rtf;
  }
}

TEST(RichText, MalformedInputReadsAsNone) {
  ui::testing::Scene scene;
  std::vector<QByteArray> bad = {
      "", "plain text", "{\\rtf1 unclosed", "{\\rtf1 \\'zz}", "{\\rtf1 \\'4", "{\\rtf1 \\"};
  bad.push_back("{\\rtf1 " + QByteArray(ui::kMaxRtfDepth + 5, '{'));
  for (const QByteArray& rtf : bad)
    EXPECT_FALSE(ui::attributedStringFromRtf(rtf)) << rtf.toStdString();
  // Every cut of a good document reads as none or as text, never anything worse.
  const QByteArray good = ui::rtfFromAttributedString(sampleText());
  for (qsizetype n = 0; n < good.size(); ++n) (void)ui::attributedStringFromRtf(good.left(n));
}

} // namespace

// Measuring a 40-paragraph note within a width, as a table sizes a cell: the note
// without paragraph styles, with a style on every paragraph (indents, spacing, line
// height bounds), and with paragraphs alternating between character and word wrapping
// (a layout for each paragraph, the costliest case). Baseline: one bare QTextLayout of
// the same text in one font, which any measurement must at least pay for.

#include "Fundex/AttributedStrings/TextAttributes.h"
#include "Fundex/AttributedStrings/TextMeasurement.h"
#include "Fundex/Font/FontStringForm.h"
#include "Fundex/tests/GuiTestSupport.h"

#include <QTextLayout>

#include <benchmark/benchmark.h>

namespace {

constexpr int kParagraphs = 40;
constexpr double kWidth = 300;

QFont noteFont() {
  return zentact::fonts::installedFont(QStringLiteral("DejaVu Sans"), 13).value();
}

QString noteText() {
  QString text;
  for (int i = 0; i < kParagraphs; ++i) {
    if (i > 0) text += u'\n';
    text += QStringLiteral(
                "Paragraph %1: met at the conference, follow up about the proposal next week.")
                .arg(i);
  }
  return text;
}

// The note in its font, each paragraph styled by styleOf(index) when it gives a style.
template <typename StyleOf>
basis::AttributedString note(StyleOf styleOf) {
  const QString text = noteText();
  basis::AttributedString result(
      text, {{zentact::attributed::kFontAttribute, zentact::attributed::fontValue(noteFont())}});
  qsizetype start = 0;
  for (int i = 0; i < kParagraphs; ++i) {
    const qsizetype end = text.indexOf(u'\n', start);
    const qsizetype length = (end < 0 ? text.size() : end + 1) - start;
    const basis::Value::Dictionary style = styleOf(i);
    if (!style.isEmpty())
      result.addAttribute(zentact::attributed::kParagraphStyleAttribute, style, {start, length});
    start += length;
  }
  return result;
}

void BM_BareLayout(benchmark::State& state) {
  ensureGuiApplication();
  QString text = noteText();
  text.replace(u'\n', QChar::LineSeparator);
  const QFont font = noteFont();
  for (auto _ : state) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    double height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(kWidth);
      height += line.height();
    }
    layout.endLayout();
    benchmark::DoNotOptimize(height);
  }
}
BENCHMARK(BM_BareLayout);

void BM_MeasureUnstyled(benchmark::State& state) {
  ensureGuiApplication();
  const auto text = note([](int) { return basis::Value::Dictionary(); });
  for (auto _ : state) benchmark::DoNotOptimize(zentact::attributed::measuredSize(text, kWidth));
}
BENCHMARK(BM_MeasureUnstyled);

void BM_MeasureStyled(benchmark::State& state) {
  ensureGuiApplication();
  const auto text = note([](int i) {
    return basis::Value::Dictionary{
        {QStringLiteral("headIndent"), 12.0 + i % 3},
        {QStringLiteral("lineSpacing"), 2.0},
        {QStringLiteral("minimumLineHeight"), 18.0},
        {QStringLiteral("maximumLineHeight"), 24.0},
        {QStringLiteral("lineBreakMode"), QStringLiteral("wordWrapping")}};
  });
  for (auto _ : state) benchmark::DoNotOptimize(zentact::attributed::measuredSize(text, kWidth));
}
BENCHMARK(BM_MeasureStyled);

void BM_MeasureAlternatingWrapping(benchmark::State& state) {
  ensureGuiApplication();
  const auto text = note([](int i) {
    return basis::Value::Dictionary{
        {QStringLiteral("lineBreakMode"),
         i % 2 ? QStringLiteral("charWrapping") : QStringLiteral("wordWrapping")}};
  });
  for (auto _ : state) benchmark::DoNotOptimize(zentact::attributed::measuredSize(text, kWidth));
}
BENCHMARK(BM_MeasureAlternatingWrapping);

} // namespace

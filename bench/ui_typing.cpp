// Typing into a text of 10,000 paragraphs: one character inserted in the middle, then
// the visible part (600 × 800 points around the insertion point) laid out and drawn.
// The text view lays out only the paragraph typed in and the ones on screen. Baseline:
// QTextEdit holding the same text, typed into at the same place and its viewport drawn.

#include "ui/testing/Scene.h"
#include "ui/text/LayoutManager.h"
#include "ui/text/TextView.h"
#include "ui/view/ViewHost.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kParagraphs = 10000;
constexpr qsizetype kTypedParagraph = kParagraphs / 2;
const QSizeF kVisible(600, 800);

QString paragraphs() {
  QString text;
  for (int i = 0; i < kParagraphs; ++i) {
    text += QStringLiteral(
                "Paragraph %1 holds a line or two of ordinary words, like a note on a "
                "card, long enough to wrap once.\n")
                .arg(i);
  }
  return text;
}

qsizetype typedAt(const QString& text) {
  qsizetype at = 0;
  for (qsizetype p = 0; p < kTypedParagraph; ++p) at = text.indexOf(u'\n', at) + 1;
  return at + 10;
}

void BM_TextViewKeystroke(benchmark::State& state) {
  ui::testing::Scene scene;
  const QString text = paragraphs();
  ui::TextView view(QRectF(0, 0, kVisible.width(), kVisible.height()));
  view.setString(text);
  qsizetype at = typedAt(text);
  view.setSelectedRange({at, 0});
  QImage target(kVisible.toSize(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    view.insertText(QStringLiteral("x"));
    ++at;
    const QRectF caret = view.layoutManager()->insertionPointRect(at);
    const QRectF visible(0, caret.center().y() - kVisible.height() / 2, kVisible.width(),
                         kVisible.height());
    QPainter painter(&target);
    painter.translate(0, -visible.top());
    QPainter* before = ui::detail::swapCurrentPainter(&painter);
    view.draw(visible);
    ui::detail::swapCurrentPainter(before);
  }
  state.SetLabel("text view, visible part");
}
BENCHMARK(BM_TextViewKeystroke)->Unit(benchmark::kMicrosecond);

void BM_QTextEditKeystroke(benchmark::State& state) {
  ui::testing::Scene scene;
  const QString text = paragraphs();
  QTextEdit edit;
  edit.setAcceptRichText(false);
  edit.resize(kVisible.toSize());
  edit.setPlainText(text);
  QTextCursor cursor(edit.document());
  cursor.setPosition(static_cast<int>(typedAt(text)));
  edit.setTextCursor(cursor);
  edit.ensureCursorVisible();
  QImage target(kVisible.toSize(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    edit.textCursor().insertText(QStringLiteral("x"));
    edit.ensureCursorVisible();
    edit.viewport()->render(&target);
  }
  state.SetLabel("QTextEdit, viewport");
}
BENCHMARK(BM_QTextEditKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace

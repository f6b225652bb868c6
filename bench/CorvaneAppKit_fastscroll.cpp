// The fast-scroll index bar. Section headers for 100,000 sort keys, beside ICU
// uppercasing each key's first UTF-16 unit alone (the least any header must cost). And
// one pointer move over a 30-item bar: the hovered item changes, the bar lays itself out
// and draws (its cached glyph bitmap redrawn, as a hover invalidates it), beside one
// QPainter pass drawing the same 30 letters.

#include "CorvaneAppKit/FastScroll/CQFastScrollIndexView.h"
#include "CorvaneAppKit/FastScroll/CQFastScrollSectioning.h"

#include "ui/testing/Scene.h"
#include "ui/view/ViewHost.h"

#include <QFontMetricsF>
#include <QPainter>

#include <unicode/ustring.h>

#include <benchmark/benchmark.h>

#include <random>

using namespace zentact;

namespace {

constexpr int kKeys = 100000;
constexpr int kItems = 30;

std::vector<QString> sortKeys() {
  static const QString starts[] = {QStringLiteral("anna"),   QStringLiteral("Émile"),
                                   QStringLiteral("örjan"),  QStringLiteral("жанна"),
                                   QStringLiteral("中村"),   QStringLiteral("9 lives"),
                                   QStringLiteral("ßtraße"), QStringLiteral("Zoë")};
  std::vector<QString> keys;
  keys.reserve(kKeys);
  std::mt19937 random(7);
  for (int i = 0; i < kKeys; ++i)
    keys.push_back(starts[random() % std::size(starts)] + QString::number(i));
  return keys;
}

void BM_SectionHeaders(benchmark::State& state) {
  const auto keys = sortKeys();
  const basis::Locale locale(QStringLiteral("en_US"));
  for (auto _ : state)
    for (const QString& key : keys)
      benchmark::DoNotOptimize(CQFastScrollSectioning::sectionHeader(key, locale));
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_SectionHeaders)->Unit(benchmark::kMillisecond);

void BM_IcuUppercaseFirstUnit(benchmark::State& state) {
  const auto keys = sortKeys();
  for (auto _ : state)
    for (const QString& key : keys) {
      UChar source = key.at(0).unicode();
      UChar out[4];
      UErrorCode status = U_ZERO_ERROR;
      benchmark::DoNotOptimize(u_strToUpper(out, 4, &source, 1, "en_US", &status));
    }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_IcuUppercaseFirstUnit)->Unit(benchmark::kMillisecond);

QString letter(int i) {
  return QString(QChar(u'A' + i % 26)) + (i >= 26 ? QStringLiteral("'") : QString());
}

void BM_IndexBarPointerMove(benchmark::State& state) {
  ui::testing::Scene scene;
  auto bar = std::make_shared<CQFastScrollIndexView>(QRectF(0, 0, 22, 420));
  std::vector<CQFastScrollIndexItemRef> items;
  for (int i = 0; i < kItems; ++i)
    items.push_back(std::make_shared<CQFastScrollIndexItem>(letter(i), letter(i), letter(i)));
  bar->viewModel()->items = items;
  bar->reloadData();
  QImage canvas(22, 420, QImage::Format_ARGB32_Premultiplied);
  int step = 0;
  for (auto _ : state) {
    ui::Event move;
    move.type = ui::Event::Type::mouseMoved;
    move.locationInWindow = QPointF(10, 420 - (8 + (step++ % kItems) * 13.5));
    bar->mouseMoved(move);
    bar->layout();
    canvas.fill(Qt::transparent);
    benchmark::DoNotOptimize(ui::testing::Scene::render(*bar));
  }
}
BENCHMARK(BM_IndexBarPointerMove)->Unit(benchmark::kMicrosecond);

void BM_QPainterThirtyLetters(benchmark::State& state) {
  ui::testing::Scene scene;
  QImage canvas(22, 420, QImage::Format_ARGB32_Premultiplied);
  QFont font;
  font.setPointSizeF(10);
  font.setWeight(QFont::DemiBold);
  for (auto _ : state) {
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(Qt::gray);
    for (int i = 0; i < kItems; ++i)
      painter.drawText(QRectF(2, 8 + i * 13.5, 18, 11), Qt::AlignCenter, letter(i));
    painter.end();
    benchmark::DoNotOptimize(canvas.constBits());
  }
}
BENCHMARK(BM_QPainterThirtyLetters)->Unit(benchmark::kMicrosecond);

} // namespace

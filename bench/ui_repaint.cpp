// Repainting a 1440 × 900 window of 1,000 layer-backed views (rounded, bordered, one in
// ten shadowed): the whole window, and the dirty rectangle after one view changes its
// background. Baseline: one hand-written QPainter pass over the same shapes (shadow
// images blurred once beforehand, rounded fills, borders), the least any painter of
// this scene pays; the ratio of the full repaint to it is what the view tree costs.

#include "ui/testing/Scene.h"
#include "ui/view/View.h"
#include "ui/view/ViewHost.h"
#include "ui/window/Window.h"

#include "Fundex/CALayer/Layer.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kColumns = 40;
constexpr int kRows = 25;
constexpr double kCellWidth = 1440.0 / kColumns;
constexpr double kCellHeight = 900.0 / kRows;
constexpr double kRadius = 6;

QRectF cell(int i) {
  return QRectF((i % kColumns) * kCellWidth + 4, (i / kColumns) * kCellHeight + 4, kCellWidth - 8,
                kCellHeight - 8);
}

QColor colorOf(int i) {
  return QColor::fromHsv((i * 37) % 360, 120, 230);
}

struct Scene {
  ui::testing::Scene scene;
  ui::Window window{QRectF(0, 0, 1440, 900), ui::Window::kTitled};
  std::vector<std::shared_ptr<ui::View>> views;
  QImage target{1440, 900, QImage::Format_ARGB32_Premultiplied};

  Scene() {
    window.setBackgroundColor(QColor(Qt::white));
    for (int i = 0; i < kColumns * kRows; ++i) {
      auto view = std::make_shared<ui::View>(cell(i));
      view->setWantsLayer(true);
      zentact::Layer* layer = view->layer();
      layer->setBackgroundColor(colorOf(i));
      layer->setCornerRadius(kRadius);
      layer->setBorderColor(QColor(60, 60, 60));
      layer->setBorderWidth(1);
      if (i % 10 == 0) {
        layer->setShadowOpacity(0.4f);
        layer->setShadowRadius(3);
      }
      window.contentView()->addSubview(view);
      views.push_back(view);
    }
    window.layoutIfNeeded();
  }

  void paint(const QRegion& region) {
    window.host()->render(&target, QPoint(), region, QWidget::DrawChildren);
  }
};

void BM_FullRepaint(benchmark::State& state) {
  Scene s;
  const QRegion all(0, 0, 1440, 900);
  for (auto _ : state) {
    s.paint(all);
    benchmark::DoNotOptimize(s.target.constBits());
  }
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

void BM_OneViewChanged(benchmark::State& state) {
  Scene s;
  s.paint(QRegion(0, 0, 1440, 900));
  int flip = 0;
  double dirtyArea = 0;
  for (auto _ : state) {
    s.views[500]->layer()->setBackgroundColor(colorOf(flip++));
    const QRect dirty = s.window.host()->dirtyRect().toAlignedRect();
    dirtyArea = dirty.width() * dirty.height();
    s.paint(QRegion(dirty));
    benchmark::DoNotOptimize(s.target.constBits());
  }
  state.counters["dirty_px"] = dirtyArea;
}
BENCHMARK(BM_OneViewChanged)->Unit(benchmark::kMicrosecond);

// The same shapes with QPainter alone.
void BM_BaselineQPainter(benchmark::State& state) {
  ui::testing::Scene scene;
  QImage target(1440, 900, QImage::Format_ARGB32_Premultiplied);
  // One blurred shadow image for the one cell size, as any careful painter would keep.
  const QRectF shape(0, 0, kCellWidth - 8, kCellHeight - 8);
  QImage shadow(int(shape.width()) + 16, int(shape.height()) + 16,
                QImage::Format_ARGB32_Premultiplied);
  shadow.fill(Qt::transparent);
  {
    QPainter p(&shadow);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(shape.translated(8, 8), kRadius, kRadius);
    p.fillPath(path, QColor(0, 0, 0, 100));
  }
  for (auto _ : state) {
    QPainter p(&target);
    p.fillRect(target.rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < kColumns * kRows; ++i) {
      const QRectF r = cell(i);
      if (i % 10 == 0) p.drawImage(r.topLeft() + QPointF(-8, -5), shadow);
      QPainterPath path;
      path.addRoundedRect(r, kRadius, kRadius);
      p.fillPath(path, colorOf(i));
      p.setPen(QPen(QColor(60, 60, 60), 1));
      QPainterPath border;
      border.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5, kRadius - 0.5);
      p.drawPath(border);
    }
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(BM_BaselineQPainter)->Unit(benchmark::kMillisecond);

} // namespace

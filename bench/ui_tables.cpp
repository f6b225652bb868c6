// A view-based table of 100,000 rows in a 900-point scroll view, scrolled a page a frame
// for 200 frames and painted each frame (median and 99th-percentile frame time,
// resident memory, row views alive), and a diffable apply with 1 % of the rows changed.
// Baseline: QTableView over a QAbstractTableModel of the same rows, scrolled and painted
// the same way, and the model announcing the same changed rows.

#include "ui/scroll/ScrollView.h"
#include "ui/tables/DiffableDataSource.h"
#include "ui/testing/Scene.h"
#include "ui/view/ViewHost.h"
#include "ui/window/Window.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kFrames = 200;
constexpr double kHeight = 900;
constexpr double kRowHeight = 24;

double residentMegabytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
  return 0;
}

void reportFrames(benchmark::State& state, std::vector<double> frames) {
  std::sort(frames.begin(), frames.end());
  if (frames.empty()) return;
  state.counters["median_ms"] = frames[frames.size() / 2];
  state.counters["p99_ms"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
  state.counters["rss_MB"] = residentMegabytes();
}

class TextCell : public ui::TableCellView {
public:
  void draw(const QRectF&) override {
    if (auto* painter = ui::currentPainter())
      painter->drawText(bounds(), Qt::AlignVCenter, objectValue().toString());
  }
};

struct TableScene {
  ui::testing::Scene scene;
  ui::Window window{QRectF(0, 0, 600, kHeight), ui::Window::kTitled};
  std::shared_ptr<ui::ScrollView> scroll =
      std::make_shared<ui::ScrollView>(QRectF(0, 0, 600, kHeight));
  std::shared_ptr<ui::TableView> table = std::make_shared<ui::TableView>(QRectF(0, 0, 600, kHeight));
  ui::TableViewDiffableDataSource<int, int> source{
      *table, [](ui::TableView& t, ui::TableColumn*, qsizetype, const int& item) {
        auto cell = std::static_pointer_cast<ui::TableCellView>(t.makeView(QStringLiteral("cell")));
        cell->setObjectValue(QStringLiteral("Contact %1").arg(item));
        return cell;
      }};
  ui::DiffableDataSourceSnapshot<int, int> snapshot;

  TableScene() {
    table->setRowHeight(kRowHeight);
    for (const char* id : {"name", "mail"}) {
      auto column = std::make_shared<ui::TableColumn>(QString::fromLatin1(id));
      column->setWidth(280);
      table->addTableColumn(column);
    }
    table->registerViewFactory(QStringLiteral("cell"), [] { return std::make_shared<TextCell>(); });
    scroll->setDocumentView(table);
    window.contentView()->addSubview(scroll);
    std::vector<int> items(kRows);
    for (int i = 0; i < kRows; ++i) items[static_cast<size_t>(i)] = i;
    snapshot.appendSections({0});
    snapshot.appendItems(items);
    source.apply(snapshot);
  }
};

void BM_TableScroll(benchmark::State& state) {
  TableScene s;
  std::vector<double> frames;
  int frame = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    s.scroll->contentView()->scrollToPoint(QPointF(0, (frame++ % kFrames) * kHeight));
    benchmark::DoNotOptimize(ui::testing::Scene::render(s.window));
    frames.push_back(timer.nsecsElapsed() / 1e6);
  }
  reportFrames(state, std::move(frames));
  state.counters["rows_alive"] = static_cast<double>(s.table->visibleRowViews().size());
}
BENCHMARK(BM_TableScroll)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

void BM_TableDiffableApplyOnePercent(benchmark::State& state) {
  TableScene s;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Every hundredth row is replaced by a new item.
    ui::DiffableDataSourceSnapshot<int, int> next;
    next.appendSections({0});
    std::vector<int> items(kRows);
    ++round;
    for (int i = 0; i < kRows; ++i)
      items[static_cast<size_t>(i)] = i % 100 == 0 ? kRows * round + i : i;
    next.appendItems(items);
    state.ResumeTiming();
    s.source.apply(next);
  }
}
BENCHMARK(BM_TableDiffableApplyOnePercent)->Iterations(20)->Unit(benchmark::kMillisecond);

class Model : public QAbstractTableModel {
public:
  int rowCount(const QModelIndex&) const override { return kRows; }
  int columnCount(const QModelIndex&) const override { return 2; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    return QStringLiteral("Contact %1").arg(index.row());
  }
  void touch() {
    for (int i = 0; i < kRows; i += 100) emit dataChanged(index(i, 0), index(i, 1));
  }
};

struct QtScene {
  ui::testing::Scene scene;
  Model model;
  QTableView view;
  QImage target{600, static_cast<int>(kHeight), QImage::Format_ARGB32_Premultiplied};
  QtScene() {
    view.setModel(&model);
    view.verticalHeader()->setDefaultSectionSize(static_cast<int>(kRowHeight));
    view.verticalHeader()->hide();
    view.resize(600, static_cast<int>(kHeight));
  }
};

void BM_QTableViewScroll(benchmark::State& state) {
  QtScene s;
  std::vector<double> frames;
  int frame = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    s.view.verticalScrollBar()->setValue((frame++ % kFrames) * static_cast<int>(kHeight));
    s.view.render(&s.target);
    frames.push_back(timer.nsecsElapsed() / 1e6);
  }
  reportFrames(state, std::move(frames));
}
BENCHMARK(BM_QTableViewScroll)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

void BM_QTableViewOnePercentChanged(benchmark::State& state) {
  QtScene s;
  for (auto _ : state) s.model.touch();
}
BENCHMARK(BM_QTableViewOnePercentChanged)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

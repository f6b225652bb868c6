// Drop destinations chosen by registered types, drags that end at once offscreen, Qt's
// drag events routed to views, and file promises.

#include "ui/dragdrop/DragDrop.h"
#include "ui/events/Event.h"
#include "ui/testing/Scene.h"
#include "ui/view/View.h"
#include "ui/view/ViewHost.h"
#include "ui/window/Window.h"

#include "basis/core/Error.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class DropView : public ui::View, public ui::DraggingDestination {
public:
  DropView(const QRectF& frame, unsigned answer) : View(frame), answer_(answer) {}
  std::vector<std::string> log;
  QStringList dropped;
  unsigned draggingEntered(ui::DraggingInfo& info) override {
    log.push_back("entered");
    return info.draggingSourceOperationMask() & answer_;
  }
  unsigned draggingUpdated(ui::DraggingInfo& info) override {
    log.push_back("updated");
    return info.draggingSourceOperationMask() & answer_;
  }
  void draggingExited(ui::DraggingInfo*) override { log.push_back("exited"); }
  bool performDragOperation(ui::DraggingInfo& info) override {
    log.push_back("perform");
    dropped = info.draggingPasteboard().types();
    return true;
  }
  void concludeDragOperation(ui::DraggingInfo*) override { log.push_back("conclude"); }

private:
  unsigned answer_;
};

struct DropScene {
  ui::testing::Scene scene;
  ui::Window window{QRectF(0, 0, 300, 200), ui::Window::kTitled};
  std::shared_ptr<DropView> outer =
      std::make_shared<DropView>(QRectF(0, 0, 300, 200), ui::kDragOperationCopy);
  std::shared_ptr<DropView> inner =
      std::make_shared<DropView>(QRectF(10, 10, 100, 100), ui::kDragOperationMove);
  std::shared_ptr<ui::View> plain = std::make_shared<ui::View>(QRectF(20, 20, 10, 10));
  DropScene() {
    window.contentView()->addSubview(outer);
    outer->addSubview(inner);
    inner->addSubview(plain);
    ui::registerForDraggedTypes(*outer, {ui::kPasteboardTypeString});
    ui::registerForDraggedTypes(*inner, {ui::kPasteboardTypeVCard, ui::kPasteboardTypeFileURL});
  }
};

TEST(DragAndDrop, DestinationsByRegisteredTypes) {
  DropScene s;
  ui::Pasteboard& board = ui::Pasteboard::withName(QStringLiteral("test-drag"));
  struct Row {
    QString type;
    QPointF at;
    ui::View* expected;
  };
  const std::vector<Row> rows = {
      {ui::kPasteboardTypeString, {25, 25}, s.outer.get()}, // inner does not take text
      {ui::kPasteboardTypeVCard, {25, 25}, s.inner.get()},  // through the plain view
      {ui::kPasteboardTypeVCard, {200, 150}, nullptr},
      {ui::kPasteboardTypePNG, {25, 25}, nullptr},
  };
  for (const Row& row : rows) {
    board.clearContents();
    board.setData("x", row.type);
    EXPECT_EQ(ui::destinationForDrag(s.window, row.at, board), row.expected)
        << row.type.toStdString();
  }
  EXPECT_EQ(ui::registeredDraggedTypes(*s.outer), QStringList{ui::kPasteboardTypeString});
  ui::unregisterDraggedTypes(*s.inner);
  board.clearContents();
  board.setData("x", ui::kPasteboardTypeVCard);
  EXPECT_EQ(ui::destinationForDrag(s.window, {25, 25}, board), nullptr);
}

TEST(DragAndDrop, AnOffscreenDragEndsAtOnceWithNothingDone) {
  DropScene s;
  struct Source : ui::DraggingSource {
    std::vector<std::string> log;
    unsigned ended = 99;
    unsigned sourceOperationMask(ui::DraggingSession&, ui::DraggingContext) override {
      log.push_back("mask");
      return ui::kDragOperationCopy;
    }
    void draggingSessionWillBegin(ui::DraggingSession&, const QPointF&) override {
      log.push_back("begin");
    }
    void draggingSessionEnded(ui::DraggingSession&, const QPointF&, unsigned op) override {
      log.push_back("ended");
      ended = op;
    }
  } source;
  auto item = std::make_shared<ui::PasteboardItem>();
  item->setString(QStringLiteral("Ada"), ui::kPasteboardTypeString);
  ui::Event down;
  down.locationInWindow = QPointF(25, 25);
  const auto session = ui::beginDraggingSession(*s.inner, {item}, down, source);
  EXPECT_EQ(source.log, (std::vector<std::string>{"mask", "begin", "ended"}));
  EXPECT_EQ(source.ended, ui::kDragOperationNone);
  EXPECT_EQ(session->draggingPasteboard().stringForType(ui::kPasteboardTypeString),
            QStringLiteral("Ada"));
}

TEST(DragAndDrop, QtDragEventsReachTheRegisteredViews) {
  DropScene s;
  auto* mime = new QMimeData;
  mime->setUrls({QUrl::fromLocalFile("/tmp/card.vcf")});
  const auto send = [&](QEvent& e) { QApplication::sendEvent(s.window.host(), &e); };
  // Qt's y runs down: (25, 175) is 25 up from the bottom of the 200-point window.
  QDragEnterEvent enter(QPoint(25, 175), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
                        Qt::NoModifier);
  send(enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_EQ(enter.dropAction(), Qt::MoveAction) << "the inner view answers move";
  QDragMoveEvent move(QPoint(26, 175), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
                      Qt::NoModifier);
  send(move);
  QDropEvent drop(QPointF(26, 175), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
                  Qt::NoModifier);
  send(drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(s.inner->log, (std::vector<std::string>{"entered", "updated", "perform", "conclude"}));
  EXPECT_EQ(s.inner->dropped, QStringList{ui::kPasteboardTypeFileURL});
  EXPECT_TRUE(s.outer->log.empty());
  delete mime;
}

TEST(DragAndDrop, FilePromisesWriteTheirFileWhenAskedFor) {
  ui::testing::Scene scene;
  int writes = 0;
  auto item = ui::filePromiseItem(QStringLiteral("Ada Lovelace.vcf"), [&](const QString& path) {
    ++writes;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("BEGIN:VCARD\r\n") > 0;
  });
  EXPECT_EQ(writes, 0);
  const auto url = item->stringForType(ui::kPasteboardTypeFileURL);
  ASSERT_TRUE(url);
  const QString path = QUrl(*url).toLocalFile();
  EXPECT_TRUE(path.endsWith(QStringLiteral("/Ada Lovelace.vcf")));
  QFile written(path);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), QByteArray("BEGIN:VCARD\r\n"));
  (void)item->stringForType(ui::kPasteboardTypeFileURL);
  EXPECT_EQ(writes, 1);
  QDir(QFileInfo(path).path()).removeRecursively();

  auto failing = ui::filePromiseItem(QStringLiteral("x.vcf"), [](const QString&) { return false; });
  EXPECT_FALSE(failing->dataForType(ui::kPasteboardTypeFileURL));
  for (const char* bad : {"", ".", "..", "a/b", "../x"})
    EXPECT_THROW(ui::filePromiseItem(QString::fromUtf8(bad), [](const QString&) { return true; }),
                 basis::Exception)
        << bad;
}

} // namespace

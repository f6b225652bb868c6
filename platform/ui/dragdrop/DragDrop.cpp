#include "ui/dragdrop/DragDrop.h"

#include "basis/core/Error.h"
#include "ui/events/Event.h"
#include "ui/view/View.h"
#include "ui/view/ViewHost.h"
#include "ui/window/Window.h"

#include <QCoreApplication>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <vector>

namespace ui {

namespace {

struct Registration {
  std::weak_ptr<View> view;
  const View* key;
  QStringList types;
};

std::vector<Registration>& registrations() {
  static std::vector<Registration> list;
  return list;
}

const Registration* registrationOf(const View& view) {
  auto& list = registrations();
  std::erase_if(list, [](const Registration& r) { return r.view.expired(); });
  for (const Registration& r : list)
    if (r.key == &view) return &r;
  return nullptr;
}

// The mime data of the drag this application runs now, to read its items back whole.
const QMimeData* ownDragMime = nullptr;

unsigned operationsOf(Qt::DropActions actions) {
  unsigned mask = kDragOperationNone;
  if (actions & Qt::CopyAction) mask |= kDragOperationCopy;
  if (actions & Qt::MoveAction) mask |= kDragOperationMove | kDragOperationGeneric;
  if (actions & Qt::LinkAction) mask |= kDragOperationLink;
  return mask;
}

Qt::DropActions actionsOf(unsigned mask) {
  Qt::DropActions actions;
  if (mask & kDragOperationCopy) actions |= Qt::CopyAction;
  if (mask & (kDragOperationMove | kDragOperationGeneric)) actions |= Qt::MoveAction;
  if (mask & kDragOperationLink) actions |= Qt::LinkAction;
  return actions;
}

Qt::DropAction actionOf(unsigned operation) {
  if (operation & kDragOperationCopy) return Qt::CopyAction;
  if (operation & (kDragOperationMove | kDragOperationGeneric)) return Qt::MoveAction;
  if (operation & kDragOperationLink) return Qt::LinkAction;
  return Qt::IgnoreAction;
}

// Routes Qt's drag events over a window's host to the views registered for drops.
class DropRouter : public QObject {
public:
  bool eventFilter(QObject* object, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::DragLeave &&
        type != QEvent::Drop)
      return false;
    auto* host = dynamic_cast<ViewHost*>(object);
    if (!host || !host->hostWindow()) return false;
    Window& window = *host->hostWindow();
    if (type == QEvent::DragLeave) {
      exitCurrent(nullptr);
      return true;
    }
    auto* drop = static_cast<QDropEvent*>(event);
    Pasteboard& pasteboard = Pasteboard::withName(kPasteboardNameDrag);
    if (type == QEvent::DragEnter && drop->mimeData() != ownDragMime) {
      pasteboard.clearContents();
      pasteboard.writeObjects(Pasteboard::itemsFromMimeData(*drop->mimeData()));
    }
    const double h = host->rootView() ? host->rootView()->frame().height() : host->height();
    const QPointF location(drop->position().x(), h - drop->position().y());
    DraggingInfo info(pasteboard, location, operationsOf(drop->possibleActions()),
                      drop->mimeData() == ownDragMime ? source_ : nullptr, &window);
    View* view = destinationForDrag(window, location, pasteboard);
    auto* destination = dynamic_cast<DraggingDestination*>(view);
    if (type == QEvent::Drop) {
      bool done = false;
      if (destination && destination == current_.lock().get() && lastOperation_ != 0) {
        done =
            destination->prepareForDragOperation(info) && destination->performDragOperation(info);
        if (done) destination->concludeDragOperation(&info);
      }
      current_.reset();
      if (done) {
        drop->setDropAction(actionOf(lastOperation_));
        drop->accept();
      } else {
        drop->ignore();
      }
      return true;
    }
    View* previous = currentView_;
    if (view != previous || current_.expired()) {
      exitCurrent(&info);
      currentView_ = view;
      if (destination)
        current_ = std::shared_ptr<DraggingDestination>(view->shared_from_this(), destination);
      lastOperation_ = destination ? destination->draggingEntered(info) : kDragOperationNone;
    } else {
      lastOperation_ = destination->draggingUpdated(info);
    }
    if (lastOperation_ != kDragOperationNone) {
      drop->setDropAction(actionOf(lastOperation_));
      drop->accept();
    } else {
      drop->ignore();
    }
    return true;
  }

  void exitCurrent(DraggingInfo* info) {
    if (auto destination = current_.lock()) destination->draggingExited(info);
    current_.reset();
    currentView_ = nullptr;
  }

  View* source_ = nullptr;

private:
  std::weak_ptr<DraggingDestination> current_;
  View* currentView_ = nullptr;
  unsigned lastOperation_ = kDragOperationNone;
};

DropRouter* router() {
  static DropRouter* installed = [] {
    auto* r = new DropRouter;
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(r);
    return r;
  }();
  return installed;
}

} // namespace

void registerForDraggedTypes(View& view, const QStringList& types) {
  router();
  unregisterDraggedTypes(view);
  registrations().push_back({view.weak_from_this(), &view, types});
}

void unregisterDraggedTypes(View& view) {
  std::erase_if(registrations(), [&](const Registration& r) { return r.key == &view; });
}

QStringList registeredDraggedTypes(const View& view) {
  const Registration* r = registrationOf(view);
  return r ? r->types : QStringList();
}

View* destinationForDrag(Window& window, const QPointF& locationInWindow,
                         const Pasteboard& pasteboard) {
  View* root = window.frameView();
  if (!root) return nullptr;
  const QStringList onBoard = pasteboard.types();
  for (View* v = root->hitTest(locationInWindow); v; v = v->superview()) {
    const Registration* r = registrationOf(*v);
    if (!r || !dynamic_cast<DraggingDestination*>(v)) continue;
    for (const QString& type : r->types)
      if (onBoard.contains(type)) return v;
  }
  return nullptr;
}

std::shared_ptr<DraggingSession> beginDraggingSession(View& view, const PasteboardItems& items,
                                                      const Event& event, DraggingSource& source) {
  Pasteboard& pasteboard = Pasteboard::withName(kPasteboardNameDrag);
  pasteboard.clearContents();
  pasteboard.writeObjects(items);
  auto session = std::make_shared<DraggingSession>(pasteboard);
  QPointF screenPoint = event.locationInWindow;
  if (Window* window = view.window())
    screenPoint = window->convertRectToScreen(QRectF(event.locationInWindow, QSizeF())).topLeft();
  const unsigned mask = source.sourceOperationMask(*session, DraggingContext::outsideApplication);
  source.draggingSessionWillBegin(*session, screenPoint);
  ViewHost* host = view.host();
  if (!host || QGuiApplication::platformName() == QLatin1String("offscreen") ||
      mask == kDragOperationNone) {
    // No pointer to drag with: the drag ends where it began, with nothing done.
    source.draggingSessionEnded(*session, screenPoint, kDragOperationNone);
    return session;
  }
  auto* drag = new QDrag(host);
  QMimeData* mime = Pasteboard::makeMimeData(items);
  drag->setMimeData(mime);
  ownDragMime = mime;
  router()->source_ = &view;
  const Qt::DropAction result = drag->exec(actionsOf(mask));
  ownDragMime = nullptr;
  router()->source_ = nullptr;
  source.draggingSessionEnded(*session, screenPoint, operationsOf(result));
  return session;
}

std::shared_ptr<PasteboardItem> filePromiseItem(const QString& fileName,
                                                std::function<bool(const QString& path)> writer) {
  if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..") ||
      fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')) ||
      fileName.contains(QChar(0)))
    throw basis::Exception(QStringLiteral("file promise: not a plain file name: ") + fileName);
  auto item = std::make_shared<PasteboardItem>();
  item->setDataProvider(
      [fileName, writer = std::move(writer)](const QString&) -> std::optional<QByteArray> {
        // A folder of its own for each promise, so equal names do not overwrite.
        QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/zentact-promise-XXXXXX"));
        if (!folder.isValid()) return std::nullopt;
        folder.setAutoRemove(false);
        const QString path = folder.filePath(fileName);
        if (!writer(path) || !QFileInfo::exists(path)) {
          folder.remove();
          return std::nullopt;
        }
        return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toUtf8();
      },
      {kPasteboardTypeFileURL});
  return item;
}

} // namespace ui

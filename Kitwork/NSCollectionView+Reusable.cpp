#include "Kitwork/NSCollectionView+Reusable.h"

#include "ui/window/Screen.h"
#include "ui/window/Window.h"

#include <QCursor>

#include <cxxabi.h>

#include <memory>

namespace zentact {
namespace detail {

QString unqualifiedTypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  QString name = QString::fromUtf8(status == 0 && demangled ? demangled.get() : type.name());
  const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
  return colons < 0 ? name : name.mid(colons + 2);
}

namespace {

[[noreturn]] void stopDequeue(const char* what, const QString& identifier,
                              const QString& typeName) {
  const QString message =
      QStringLiteral(
          "Failed to dequeue a %1 with identifier %2 matching type %3. "
          "Check that the reuseIdentifier is set properly in your XIB/Storyboard "
          "and that you registered the %1 beforehand\n")
          .arg(QLatin1String(what), identifier, typeName);
  std::fputs(message.toUtf8().constData(), stderr);
  std::abort();
}

} // namespace

void failedToDequeue(const QString& identifier, const QString& typeName) {
  stopDequeue("cell", identifier, typeName);
}

void failedToDequeueSupplementaryView(const QString& identifier, const QString& typeName) {
  stopDequeue("supplementary view", identifier, typeName);
}

} // namespace detail

namespace {

// Quarters around the middle across; below or from the middle down the frame (the end
// only on its last edge).
MouseInItemPositionPair positionIn(const QRectF& frame, const QPointF& point) {
  const double quarter = frame.width() / 4;
  const double midX = frame.center().x();
  const MouseInItemPosition horizontal = point.x() < midX - quarter   ? MouseInItemPosition::start
                                         : point.x() < midX + quarter ? MouseInItemPosition::middle
                                                                      : MouseInItemPosition::end;
  const MouseInItemPosition vertical = point.y() < frame.center().y() ? MouseInItemPosition::start
                                       : point.y() < frame.bottom()   ? MouseInItemPosition::middle
                                                                      : MouseInItemPosition::end;
  return {horizontal, vertical};
}

// A flipped view takes the top edge and leaves the bottom one; an unflipped one the
// other way round.
bool mouseInRect(const QPointF& point, const QRectF& rect, bool flipped) {
  if (point.x() < rect.left() || point.x() >= rect.right()) return false;
  return flipped ? point.y() >= rect.top() && point.y() < rect.bottom()
                 : point.y() > rect.top() && point.y() <= rect.bottom();
}

} // namespace

std::function<QPointF()>& mouseLocationProvider() {
  static std::function<QPointF()> provider = [] {
    return ui::Screen::fromQt(QRectF(QCursor::pos(), QSizeF(0, 0))).topLeft();
  };
  return provider;
}

std::optional<ItemAtMousePosition> itemAtMousePosition(const ui::CollectionView& collection,
                                                       qsizetype section) {
  const ui::Window* window = collection.window();
  const QPointF inWindow =
      window
          ? window->convertRectFromScreen(QRectF(mouseLocationProvider()(), QSizeF(0, 0))).topLeft()
          : QPointF(0, 0);
  const QPointF point = collection.convertPointFrom(inWindow, nullptr);
  for (qsizetype index = 0; index < collection.numberOfItems(section); ++index) {
    const IndexPath path{section, index};
    const QRectF frame = collection.frameForItemAtIndexPath(path);
    if (!mouseInRect(point, frame, collection.isFlipped())) continue;
    return ItemAtMousePosition{collection.itemAtIndexPath(path), positionIn(frame, point)};
  }
  return std::nullopt;
}

std::optional<IndexPathAtMousePosition> indexPathOfItemAtMousePosition(
    const ui::CollectionView& collection, qsizetype section) {
  const auto found = itemAtMousePosition(collection, section);
  if (!found || !found->item) return std::nullopt;
  return IndexPathAtMousePosition{collection.indexPathForItem(found->item), found->position};
}

} // namespace zentact

#pragma once
// Drag and drop between views, and with other programs.
//
// A view receives drops when it is a DraggingDestination and registered for the types
// it takes (registerForDraggedTypes); a drag over the window goes to the deepest view
// under the pointer that is registered for a type on the drag pasteboard
// (destinationForDrag). The destination answers which operation it would perform
// (from the source's mask), and performs the drop.
//
// A drag starts with beginDraggingSession: the items go onto the drag pasteboard, the
// source says which operations it allows, and Qt's drag runs until the drop; the source
// hears how it ended. Offscreen there is no pointer to drag with, so the session ends
// at once with no operation: tests call destinations directly with a DraggingInfo.
//
// A file promise is an item whose file is written only when a receiver asks for it:
// into a private temporary folder, handed over as a file URL (a URI list to Qt).
//
// Main thread only.

#include "ui/pasteboard/Pasteboard.h"

#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace ui {

class View;
class Window;
struct Event;

enum DragOperation : unsigned {
  kDragOperationNone = 0,
  kDragOperationCopy = 1,
  kDragOperationLink = 2,
  kDragOperationGeneric = 4,
  kDragOperationPrivate = 8,
  kDragOperationMove = 16,
  kDragOperationDelete = 32,
  kDragOperationEvery = ~0u,
};

class DraggingInfo {
public:
  DraggingInfo(Pasteboard& pasteboard, const QPointF& locationInWindow, unsigned sourceMask,
               View* source = nullptr, Window* window = nullptr)
      : pasteboard_(pasteboard),
        location_(locationInWindow),
        mask_(sourceMask),
        source_(source),
        window_(window) {}
  Pasteboard& draggingPasteboard() const { return pasteboard_; }
  // Window coordinates.
  QPointF draggingLocation() const { return location_; }
  void setDraggingLocation(const QPointF& location) { location_ = location; }
  unsigned draggingSourceOperationMask() const { return mask_; }
  // The view the drag started from, when it is one of this application's.
  View* draggingSource() const { return source_; }
  Window* draggingDestinationWindow() const { return window_; }
  int numberOfValidItemsForDrop() const { return validItems_; }
  void setNumberOfValidItemsForDrop(int count) { validItems_ = count; }

private:
  Pasteboard& pasteboard_;
  QPointF location_;
  unsigned mask_;
  View* source_;
  Window* window_;
  int validItems_ = 0;
};

class DraggingDestination {
public:
  virtual ~DraggingDestination() = default;
  // The operation the drop would perform (one bit of the source's mask, or none).
  virtual unsigned draggingEntered(DraggingInfo& info) {
    (void)info;
    return kDragOperationNone;
  }
  virtual unsigned draggingUpdated(DraggingInfo& info) { return draggingEntered(info); }
  virtual void draggingExited(DraggingInfo* info) { (void)info; }
  virtual bool prepareForDragOperation(DraggingInfo& info) {
    (void)info;
    return true;
  }
  virtual bool performDragOperation(DraggingInfo& info) {
    (void)info;
    return false;
  }
  virtual void concludeDragOperation(DraggingInfo* info) { (void)info; }
};

class DraggingSession;

enum class DraggingContext { outsideApplication, withinApplication };

class DraggingSource {
public:
  virtual ~DraggingSource() = default;
  virtual unsigned sourceOperationMask(DraggingSession& session, DraggingContext context) = 0;
  virtual void draggingSessionWillBegin(DraggingSession& session, const QPointF& screenPoint) {
    (void)session;
    (void)screenPoint;
  }
  // operation: what the destination did (none when the drag was cancelled or refused).
  virtual void draggingSessionEnded(DraggingSession& session, const QPointF& screenPoint,
                                    unsigned operation) {
    (void)session;
    (void)screenPoint;
    (void)operation;
  }
};

class DraggingSession {
public:
  explicit DraggingSession(Pasteboard& pasteboard) : pasteboard_(pasteboard) {}
  Pasteboard& draggingPasteboard() const { return pasteboard_; }
  bool animatesToStartingPositionsOnCancelOrFail() const { return animates_; }
  void setAnimatesToStartingPositionsOnCancelOrFail(bool animates) { animates_ = animates; }

private:
  Pasteboard& pasteboard_;
  bool animates_ = true;
};

void registerForDraggedTypes(View& view, const QStringList& types);
void unregisterDraggedTypes(View& view);
QStringList registeredDraggedTypes(const View& view);
// The view a drop at the point goes to (see above); nullptr when none takes it.
View* destinationForDrag(Window& window, const QPointF& locationInWindow,
                         const Pasteboard& pasteboard);

// Starts a drag of the items from a view (see above); answers the session, which has
// ended when this returns.
std::shared_ptr<DraggingSession> beginDraggingSession(View& view, const PasteboardItems& items,
                                                      const Event& event, DraggingSource& source);

// An item promising a file: writer(path) writes it when a receiver asks for the file
// URL, and answers whether it did. The name must be a plain file name (no separators,
// not "." or ".."); throws basis::Exception otherwise.
std::shared_ptr<PasteboardItem> filePromiseItem(const QString& fileName,
                                                std::function<bool(const QString& path)> writer);

} // namespace ui

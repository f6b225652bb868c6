// The host's side of input methods: Qt's composition events become marked text and
// commits of the window's first responder, and its questions are answered from it.

#include "ui/text/LayoutManager.h"
#include "ui/text/TextInputClient.h"
#include "ui/view/ViewHost.h"
#include "ui/window/Window.h"

#include <QInputMethodEvent>
#include <QTextCharFormat>

#include <limits>

namespace ui {

namespace {

TextInputClient* clientOf(Window* window) {
  return window ? dynamic_cast<TextInputClient*>(window->firstResponder()) : nullptr;
}

} // namespace

void ViewHost::inputMethodEvent(QInputMethodEvent* event) {
  TextInputClient* client = clientOf(window_);
  if (!client) {
    QWidget::inputMethodEvent(event);
    return;
  }
  // Qt's replacement counts from the insertion point (the start of the marked text).
  basis::TextRange replacement{basis::kNotFound, 0};
  if (event->replacementLength() > 0) {
    const basis::TextRange marked = client->markedRange();
    const qsizetype at =
        marked.location != basis::kNotFound ? marked.location : client->selectedRange().location;
    replacement = {at + event->replacementStart(), event->replacementLength()};
  }
  if (!event->commitString().isEmpty() || event->replacementLength() > 0)
    client->insertText(event->commitString(), replacement);
  qsizetype cursor = event->preeditString().size();
  for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
    if (attribute.type == QInputMethodEvent::Cursor) cursor = attribute.start;
  }
  if (!event->preeditString().isEmpty() || client->hasMarkedText())
    client->setMarkedText(event->preeditString(), {cursor, 0}, {basis::kNotFound, 0});
  event->accept();
}

QVariant ViewHost::inputMethodQuery(Qt::InputMethodQuery query) const {
  const TextInputClient* client = clientOf(window_);
  if (!client) return QWidget::inputMethodQuery(query);
  const basis::TextRange selection = client->selectedRange();
  switch (query) {
    case Qt::ImEnabled:
      return true;
    case Qt::ImCursorRectangle: {
      // Window base coordinates run y up from the bottom of the content, the widget's down.
      const QRectF rect = client->firstRectForCharacterRange({selection.location, 0});
      return QRectF(rect.x(), height() - rect.bottom(), rect.width(), rect.height()).toRect();
    }
    case Qt::ImSurroundingText:
      return client->substringForRange({0, std::numeric_limits<int>::max()});
    case Qt::ImCursorPosition:
      return static_cast<int>(selection.end());
    case Qt::ImAnchorPosition:
      return static_cast<int>(selection.location);
    case Qt::ImCurrentSelection:
      return client->substringForRange(selection);
    default:
      return QWidget::inputMethodQuery(query);
  }
}

} // namespace ui

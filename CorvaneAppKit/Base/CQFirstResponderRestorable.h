#pragma once
// Giving keyboard focus back after a list reloads: a responder that can name the element
// holding focus by an identifier, and later put focus back on the element with that
// identifier. Main thread only.

#include <QString>

#include <optional>

namespace ui {
class Responder;
}

namespace zentact {

class CQFirstResponderRestorable {
public:
  virtual ~CQFirstResponderRestorable() = default;
  // The same element answers the same identifier before and after a reload.
  virtual std::optional<QString> firstResponderRestorationIdentifier() = 0;
  // True when the element with the identifier became first responder.
  virtual bool restoreFirstResponder(const QString& identifier) = 0;
};

// The responder itself when it is restorable, else the nearest restorable responder
// along its chain of next responders; none without one.
CQFirstResponderRestorable* firstResponderRestorableParent(ui::Responder& responder);

} // namespace zentact

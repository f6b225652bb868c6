#include "CorvaneAppKit/Base/CQFirstResponderRestorable.h"

#include "ui/responder/Responder.h"

namespace zentact {

CQFirstResponderRestorable* firstResponderRestorableParent(ui::Responder& responder) {
  for (ui::Responder* r = &responder; r; r = r->nextResponder())
    if (auto* restorable = dynamic_cast<CQFirstResponderRestorable*>(r)) return restorable;
  return nullptr;
}

} // namespace zentact

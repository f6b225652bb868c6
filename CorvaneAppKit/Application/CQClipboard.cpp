#include "CorvaneAppKit/Application/CQClipboard.h"

#include "ui/pasteboard/Pasteboard.h"

#include <cstdio>
#include <cstdlib>

namespace zentact {
namespace {

ui::Pasteboard*& injected() {
  static ui::Pasteboard* pasteboard = nullptr;
  return pasteboard;
}

} // namespace

ui::Pasteboard& CQClipboard::pasteboard() {
  return injected() ? *injected() : ui::Pasteboard::general();
}

ui::Pasteboard* CQClipboard::injectedPasteboard() {
  return injected();
}

void CQClipboard::setInjectedPasteboard(ui::Pasteboard* pasteboard) {
  injected() = pasteboard;
}

void CQCustomContentViewController::loadView() {
  if (!customContent_) {
    std::fputs("CQCustomContentViewController: no custom content view to load\n", stderr);
    std::abort();
  }
  setView(customContent_);
}

} // namespace zentact

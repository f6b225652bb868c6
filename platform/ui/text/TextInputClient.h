#pragma once
// ui::TextInputClient: what a responder that takes typed text offers the window's host,
// which hands it the input method's work: marked (composed, not yet committed) text,
// commits, and where the composition stands on screen. The host talks to the window's
// first responder when it is one (ViewHost's inputMethodEvent and inputMethodQuery).
//
// Ranges are UTF-16 ranges of the client's text; a replacement range with location
// basis::kNotFound means "the marked text, else the selection".
// Main thread only.

#include "basis/text/TextRange.h"

#include <QRectF>
#include <QString>

namespace ui {

class TextInputClient {
public:
  virtual ~TextInputClient() = default;
  // Commits text, replacing the range (ending any marked text).
  virtual void insertText(const QString& text, basis::TextRange replacementRange) = 0;
  // Shows text as marked in place of the range; selectedRange is the selection inside
  // the marked text. Empty text ends the marking.
  virtual void setMarkedText(const QString& text, basis::TextRange selectedRange,
                             basis::TextRange replacementRange) = 0;
  virtual void unmarkText() = 0;
  virtual bool hasMarkedText() const = 0;
  // The marked text's range; location basis::kNotFound when there is none.
  virtual basis::TextRange markedRange() const = 0;
  virtual basis::TextRange selectedRange() const = 0;
  // The text of the range (clipped to the text).
  virtual QString substringForRange(basis::TextRange range) const = 0;
  // Where the characters are drawn, in the window's base coordinates (y up).
  virtual QRectF firstRectForCharacterRange(basis::TextRange range) const = 0;
};

} // namespace ui

#pragma once
// ParagraphWritingStyle: the paragraph writing directions that the kit's text fields give
// their text automatically, and how to take them away again.
//
// A run that got an automatic direction carries, under kSourceParagraphStyleAttribute,
// the paragraph style it had before (the null value when it had none, or when its text
// came in as plain text); its paragraph style then holds the direction under
// "baseWritingDirection" (-1 natural, 0 left to right, 1 right to left). Removing the
// automatic direction puts the recorded style back. Text without marked runs passes
// unchanged. The text lines lay each paragraph out in the direction of its first strong
// character, so natural alignment already follows the marked direction.
//
// Main thread only for the operations on text views.

#include "ui/controls/Cell.h"

#include "basis/values/AttributedString.h"

namespace ui {
class TextView;
}

namespace zentact {

inline const QString kSourceParagraphStyleAttribute = QStringLiteral("CorvaneSourceParagraphStyle");

class ParagraphWritingStyle {
public:
  // A copy without the automatic directions.
  static basis::AttributedString removingAutomaticDirection(const basis::AttributedString& text);
  // The attributes of one run with the direction applied, written into the text only when
  // they differ from the run's attributes. With plainText, the run's own paragraph style
  // is not recorded (the field's base attributes stand for it).
  static void applyDirection(ui::WritingDirection direction, bool plainText,
                             const basis::AttributedString::Attributes& runAttributes,
                             basis::TextRange range, basis::AttributedString& text);
  // Typing attributes without the automatic direction: the recorded style put back, or
  // nothing at all when they mark a plain-text source.
  static basis::AttributedString::Attributes attributesRemovingAutomaticDirection(
      const basis::AttributedString::Attributes& attributes);
  // Detects each paragraph's direction in the view's text and applies it to its runs, in
  // one editing batch of the storage; then the typing attributes take the paragraph at
  // the caret. Nothing while the view has marked text.
  static void applyAutomaticDirection(ui::TextView& view, bool plainText);
  // Every paragraph of the text with the direction of its own first strong character.
  static void applyAutomaticParagraphDirections(basis::AttributedString& text, bool plainText);
};

} // namespace zentact

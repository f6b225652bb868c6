#include "CorvaneAppKit/Labels/NSString+WritingDirection.h"

#include <gtest/gtest.h>

namespace {

using ui::WritingDirection;
using zentact::firstParagraphWritingDirection;

TEST(FirstParagraphWritingDirection, TheFirstStrongCharacterOutsideIsolatesDecides) {
  const QString hebrew = QStringLiteral("\u05e9\u05dc\u05d5\u05dd");
  struct Case {
    QString text;
    WritingDirection expected;
  } cases[] = {
      {QStringLiteral("Hello"), WritingDirection::leftToRight},
      {hebrew, WritingDirection::rightToLeft},
      {QStringLiteral("\u0645\u0631\u062d\u0628\u0627"), WritingDirection::rightToLeft},
      {QStringLiteral("12, 3.4 !"), WritingDirection::natural},
      {QString(), WritingDirection::natural},
      {QStringLiteral("42 ") + hebrew, WritingDirection::rightToLeft},
      {QStringLiteral("\u2067") + hebrew + QStringLiteral("\u2069abc"),
       WritingDirection::leftToRight},
      {QStringLiteral("\u2067") + hebrew + QStringLiteral("abc"), WritingDirection::natural},
      {QStringLiteral("\nabc"), WritingDirection::natural},
      {QStringLiteral("\u2029abc"), WritingDirection::natural},
      // A strong letter outside the basic plane (Old Italic) is read as one character.
      {QStringLiteral("\U00010300"), WritingDirection::leftToRight},
  };
  for (const Case& c : cases)
    EXPECT_EQ(firstParagraphWritingDirection(c.text), c.expected) << c.text.toStdString();
}

} // namespace

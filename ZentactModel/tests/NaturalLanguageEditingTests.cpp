#include "ZentactModel/EditController/NaturalLanguageEditing.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

QString parts(const QString& text, NameOrderType order, bool capitalize = false) {
  const auto changes =
      NaturalLanguageEditing::contactNameChangesFromNaturalLanguageString(text, order, capitalize);
  QStringList out;
  for (const char* key : {"prefix", "firstName", "middleName", "lastName", "suffix"})
    if (changes.contains(QString::fromLatin1(key)))
      out << QStringLiteral("%1=%2").arg(QString::fromLatin1(key),
                                         changes[QString::fromLatin1(key)]);
  return out.join(u';');
}

TEST(NaturalLanguageEditingTest, SplitsTypedNames) {
  const auto first = NameOrderType::firstLast;
  const auto last = NameOrderType::lastFirst;
  struct Row {
    const char* text;
    NameOrderType order;
    const char* expected;
  } rows[] = {
      {"Dr. John Smith, Jr.", first, "prefix=Dr.;firstName=John;lastName=Smith;suffix=Jr."},
      {"John Paul Smith", first, "firstName=John;middleName=Paul;lastName=Smith"},
      {"John Paul van Smith", first, "firstName=John;lastName=Paul van Smith"},
      {"Smith John Paul", last, "firstName=John Paul;lastName=Smith"},
      {"Mr. Smith", first, "prefix=Mr.;firstName=Smith"},
      {"Smith, John", first, "firstName=Smith;suffix=John"},
      {"Cher", first, "firstName=Cher"},
      {"Cher", last, "lastName=Cher"},
      {"John  Smith", first, "firstName=John;lastName=Smith"},
      {" Paul Smith", first, "middleName=Paul;lastName=Smith"},
      {"", first, ""},
  };
  for (const auto& r : rows)
    EXPECT_EQ(parts(QString::fromUtf8(r.text), r.order), QString::fromLatin1(r.expected)) << r.text;
}

TEST(NaturalLanguageEditingTest, CapitalizesWhenAsked) {
  EXPECT_EQ(parts(QStringLiteral("anna maria van dyke"), NameOrderType::firstLast, true),
            QStringLiteral("firstName=Anna;lastName=Maria van Dyke"));
  EXPECT_EQ(parts(QStringLiteral("anna maria van dyke"), NameOrderType::firstLast, false),
            QStringLiteral("firstName=anna;lastName=maria van dyke"));
}

} // namespace

#include "VantoCore/Utilities/MiscCategories+Collections.h"
#include "VantoCore/Utilities/MiscCategories+Strings.h"

#include <gtest/gtest.h>

#include "basis/values/Value.h"

#include <stdexcept>
#include <utility>

using namespace zentact;

TEST(StringUtilities, TestsAndCounts) {
  EXPECT_TRUE(isAllDigitsIgnoring(u"555-1234", u"-"));
  EXPECT_TRUE(isAllDigitsIgnoring(u"   ", u"-"));
  EXPECT_FALSE(isAllDigitsIgnoring(u"", u"-"));
  EXPECT_FALSE(isAllDigitsIgnoring(u"55a", u"-"));
  for (auto text : {u"#work", u"@home", u"(123"})
    EXPECT_TRUE(hasPrefixOfAnyCharacterInString(text)) << QString::fromUtf16(text).toStdString();
  for (auto text : {u"555-1234", u"work", u""})
    EXPECT_FALSE(hasPrefixOfAnyCharacterInString(text)) << QString::fromUtf16(text).toStdString();
  EXPECT_EQ(firstCharacter(u"😀x"), 0);
  EXPECT_EQ(firstCharacter(u"ab"), u'a');
  qsizetype first = 99;
  EXPECT_EQ(occurrencesOfString(u"aaaa", u"aa", &first), 2);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(occurrencesOfString(u"aaa", u"A", &first), 0);
  EXPECT_EQ(first, basis::kNotFound);
  EXPECT_EQ(fuzzyCompare(u"kitten", u"mitten"), 1);
  EXPECT_EQ(fuzzyCompare(u"flaw", u"lawn"), 2);
  EXPECT_EQ(fuzzyCompare(u"abc", u""), 3);
  EXPECT_EQ(fuzzyCompare(u"", u"ab"), 2);
  EXPECT_TRUE(isEqualToCaseInsensitiveString(u"Straße", u"STRASSE"_qs));
  EXPECT_FALSE(isEqualToCaseInsensitiveString(u"x", QString()));
  EXPECT_TRUE(hasCaseInsensitivePrefix(u"Hello", u"hE"_qs));
  const auto digits = rangeOfCharactersInSet(u"ab123c4", basis::CharacterSet::decimalDigits());
  EXPECT_EQ(digits, (basis::TextRange{2, 3}));
}

TEST(StringUtilities, Capitalisation) {
  struct Row {
    const char16_t* in;
    const char16_t* out;
  } names[] = {{u"mcdonald", u"McDonald"}, {u"o'neil", u"O'Neil"}, {u"d'artagnan", u"d'Artagnan"},
               {u"mcDonald", u"mcDonald"}, {u"élan", u"Élan"},     {u"", u""}};
  for (const auto& row : names)
    EXPECT_EQ(initialCapitalizedString(QString::fromUtf16(row.in)), QString::fromUtf16(row.out));
  EXPECT_EQ(smartCapitalizedStringForLastName(u"anne de la cruz"_qs), u"Anne de la Cruz");
  EXPECT_EQ(smartCapitalizedStringForAddress(u"12 main st"_qs), u"12 Main St");
  EXPECT_EQ(smartCapitalizedStringForAddress(u"4 elm way apt 3"_qs), u"4 elm Way Apt 3");
  EXPECT_EQ(smartCapitalizedString(u"jean  paul"_qs), u"Jean  Paul"); // runs of blanks survive
}

TEST(StringUtilities, EscapingAndEditing) {
  EXPECT_EQ(stringByFileSystemEncoding(u"Smith, John: Notes/2024"_qs), u"Smith_John_Notes2024");
  EXPECT_EQ(stringByFileSystemEncoding(u"a.b  c"_qs), u"a.b_c");
  EXPECT_EQ(stringByAppendingParameter(u"http://h/p"_qs, u"x"_qs, u"1&2"_qs),
            u"http://h/p?x=1%262");
  EXPECT_EQ(stringByAppendingParameter(u"http://h/p?a=b"_qs, u"x"_qs, u"1&2"_qs),
            u"http://h/p?a=b&x=1%262");
  EXPECT_EQ(stringByAddingPercentEscapes(u"a%20b c"_qs), u"a%20b%20c");
  EXPECT_EQ(stringByAddingPercentEscapes(u"a+b@c#d"_qs), u"a%2Bb%40c#d");
  EXPECT_EQ(stringByAddingPercentEscapesIncludingSlashes(u"a/b?c"_qs), u"a%2Fb%3Fc");
  EXPECT_EQ(stringByAddingPercentEscapesIncludingAReservedURLCharacters(u"a:b&c"_qs), u"a%3Ab%26c");
  EXPECT_EQ(stringByDoviToEncoding(u"<a%3Cb>"_qs), u"%3Ca%3Cb%3E");
  EXPECT_EQ(stringByRemovingPercentEscapes(u"bad%zz"_qs), u"bad%zz");
  EXPECT_EQ(stringByRemovingInvalidEmailCharacters(u" <john@x.com>; "), u"john@x.com");
  EXPECT_EQ(stringByHTMLEncoding(u"<a & b>"), u"&lt;a & b&gt;");

  QString hyphens = u"a-b-c"_qs;
  replaceCharactersInSet(hyphens, basis::CharacterSet::fromCharacters(u"-"), u"--"_qs);
  EXPECT_EQ(hyphens, u"a--b--c");
  EXPECT_EQ(replaceLastOccurrenceOfString(u"a.b.c"_qs, u".", u"-"), u"a.b-c");
  EXPECT_EQ(componentsSeparatedByCharactersInSetWithoutEmpties(
                u",a,,b,", basis::CharacterSet::fromCharacters(u",")),
            (QStringList{u"a"_qs, u"b"_qs}));
  EXPECT_EQ(normalizedString(u"Ｃafé"), normalizedString(u"cafe"));
  QString s;
  appendStringWithSpace(s, u"a");
  appendStringWithSpace(s, u"");
  appendStringWithSeparator(s, u"b", u", ");
  EXPECT_EQ(s, u"a, b");
}

TEST(Collections, StringListsAndLookups) {
  QStringList list;
  replaceStringListEntry(list, 3, u"x"_qs);
  EXPECT_EQ(list, (QStringList{u""_qs, u""_qs, u""_qs, u"x"_qs}));
  replaceStringListEntry(list, 3, QString());
  EXPECT_EQ(list.at(3), u"");
  insertStringListEntry(list, u"y"_qs, 4); // index == count appends
  EXPECT_EQ(list.size(), 5);
  removeEmptiesInStringList(list);
  EXPECT_EQ(list, QStringList{u"y"_qs});
  EXPECT_TRUE(caseInsensitiveContainsString(QStringList{u"Work"_qs}, u"WORK"_qs));

  QList<int> big;
  for (int i = 201; i > 0; --i) big.append(i);
  limitedSort(big, std::less<int>());
  EXPECT_EQ(big.first(), 201); // more than 200 elements stay as given

  const QMap<QString, int> map{{u"email"_qs, 1}};
  EXPECT_EQ(objectForCaseInsensitiveKey(map, u"EMAIL"_qs), 1);
  EXPECT_EQ(objectForCaseInsensitiveKey(map, u"phone"_qs), std::nullopt);
}

TEST(Collections, CatchExceptionMakesAnError) {
  basis::Error error;
  EXPECT_TRUE(catchException([] {}, &error));
  EXPECT_FALSE(catchException([] { throw std::runtime_error("r"); }, &error));
  EXPECT_EQ(error.code(), 0);
  EXPECT_EQ(std::as_const(error)
                .userInfo()[QString::fromUtf8(kLocalizedFailureReasonErrorKey)]
                .toString()
                .value_or(QString()),
            u"r");
  EXPECT_FALSE(
      catchException([] { throw basis::ErrorException(basis::Error(u"X"_qs, 7)); }, &error));
  EXPECT_EQ(error.domain(), u"X");
  EXPECT_FALSE(catchException([] { throw 42; }, &error));
  EXPECT_EQ(error.code(), -1);
}

TEST(Collections, UnarchiveSafelyGivesNoneForDamagedData) {
  EXPECT_EQ(unarchiveObjectWithDataSafely<basis::Value>(QByteArray("not an archive"), {}), nullptr);
  printStackTrace(); // logs, never throws
}

TEST(CollectionHelpers, SetsListsAndDictionaries) {
  EXPECT_TRUE(caseInsensitiveContainsString(QSet<QString>{u"Work"_qs}, u"WORK"_qs));
  EXPECT_FALSE(caseInsensitiveContainsString(QSet<QString>{u""_qs}, QString()))
      << "a null text is never contained";
  QStringList names{u"bob"_qs, u"Anna"_qs, u"carl"_qs};
  caseInsensitiveSort(names);
  EXPECT_EQ(names, (QStringList{u"Anna"_qs, u"bob"_qs, u"carl"_qs}));

  auto common = arrayByIntersectingArray(QList<int>{1, 2, 2, 3}, QList<int>{2, 3, 3, 4});
  std::sort(common.begin(), common.end());
  EXPECT_EQ(common, (QList<int>{2, 3})) << "duplicates removed";
  EXPECT_TRUE(containsObjectInArray(QList<int>{1, 2}, QList<int>{5, 2}));
  EXPECT_FALSE(containsObjectInArray(QList<int>{1, 2}, QList<int>{}));
  QList<int> list;
  removeFirstObject(list);
  EXPECT_TRUE(list.isEmpty()) << "an empty list stays empty";

  basis::Value::Dictionary dictionary{{u"a"_qs, 1}};
  setObjectIfNotNil(dictionary, QString(), 2);
  setObjectIfNotNil(dictionary, u"b"_qs, 2);
  setObjectIfNotNil(dictionary, u"a"_qs, basis::Value());
  EXPECT_EQ(dictionary, (basis::Value::Dictionary{{u"b"_qs, 2}}))
      << "null key ignored, null value removes";
}

TEST(CollectionHelpers, CopySafelyDropsNullsFromDictionaries) {
  EXPECT_FALSE(copySafely(basis::Value())) << "the null placeholder has no copy";
  EXPECT_EQ(copySafely(u"text"_qs), basis::Value(u"text"_qs));
  const basis::Value::Array withNull{1, basis::Value(), u"x"_qs};
  EXPECT_EQ(copySafely(withNull), basis::Value(withNull)) << "array elements are kept as they are";
  const basis::Value::Dictionary nested{
      {u"keep"_qs, 1},
      {u"drop"_qs, basis::Value()},
      {u"inner"_qs, basis::Value::Dictionary{{u"gone"_qs, basis::Value()}}}};
  EXPECT_EQ(copySafely(nested), basis::Value(basis::Value::Dictionary{
                                    {u"keep"_qs, 1}, {u"inner"_qs, basis::Value::Dictionary{}}}));
}

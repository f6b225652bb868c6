// The cleaner of malformed cards: its vocabulary and header tests, line-break repair,
// unfolding and folding, soft breaks, value repairs, merged-line segmentation,
// de-duplication, and the pipeline that ties them together.
#include "TestPrinting.h"

#include "Vcardine/VCard.h"
#include "Vcardine/cleaner/VCardCleaner.h"
#include "Vcardine/cleaner/VCardCleanerDetail.h"

#include <gtest/gtest.h>

using namespace zentact::vcard;
using C = VCardCleaner;

namespace {

qsizetype firstMatchAt(const basis::Regex& re, const QString& s) {
  auto m = re.firstMatch(s);
  return m ? m->range().location : -1;
}

QString group1(const basis::Regex& re, const QString& s) {
  auto m = re.firstMatch(s);
  return m ? m->captured(s, 1) : QString();
}

} // namespace

TEST(VCardCleanerVocabulary, HeaderExpressions) {
  struct Row {
    QString line;
    qsizetype allowed, any;
    const char* proves;
  } rows[] = {
      {u"N:Doe;John"_qs, 0, 0, "N with its colon"},
      {u"N;CHARSET=UTF-8:Doe"_qs, 0, 0, "N with a name=value parameter"},
      {u"N;QUOTED-PRINTABLE:=41"_qs, -1, -1, "N admits only name=value parameters"},
      {u"BEGIN:VCARD"_qs, 4, 4, "N: inside BEGIN:VCARD is found but not at the start"},
      {u"item1.TEL;type=cell:+1"_qs, 0, 0, "a group prefix and parameters"},
      {u"item12345678901.TEL:1"_qs, 16, 16, "a group longer than ten characters is no group"},
      {u"ADR;LABEL=\"a:b\":;;x"_qs, 0, 0, "a colon inside quotes does not end the header"},
      {u"TEL\\;TYPE=HOME:1"_qs, 0, 0, "a backslash before the semicolon"},
      {u"X-CUSTOM:1"_qs, -1, 0, "X-CUSTOM is not allowlisted"},
      {u"vnd-63-sensitive-content-config:1"_qs, 0, 0, "the vendor pattern ignores case"},
      {u"TELX:1"_qs, -1, -1, "TELX is no header"},
      {u"FN ;x:1"_qs, -1, -1, "a space before the semicolon"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(firstMatchAt(C::allowedHeaderRegex(), r.line), r.allowed) << r.proves;
    EXPECT_EQ(firstMatchAt(C::anyUpperHeaderRegex(), r.line), r.any) << r.proves;
  }
  EXPECT_EQ(group1(C::anyUpperHeaderRegex(), u"X-INBOX-COUNT:1"_qs), u"X-COUNT"_qs);
  EXPECT_EQ(group1(C::anyUpperHeaderRegex(), u"X-FOO-X-BAR:1"_qs), u"X-BAR"_qs);
  EXPECT_TRUE(C::isAllowlistedProperty(u"VND-7-SENSITIVE-CONTENT-CONFIG"_qs));
  EXPECT_FALSE(C::isAllowlistedProperty(u"VND-X-SENSITIVE-CONTENT-CONFIG"_qs));
  EXPECT_EQ(firstMatchAt(C::groupPrefixRegex(), u"abcdefghij.TEL"_qs), 0);
  EXPECT_EQ(firstMatchAt(C::groupPrefixRegex(), u"abcdefghijk.TEL"_qs), -1);
  EXPECT_EQ(firstMatchAt(C::groupPrefixRegex(), u"1item.TEL"_qs), -1);
  EXPECT_EQ(group1(C::trailingExtendedHeaderFragmentRegex(), u"Call me X-ABDATE;TYPE=pref "_qs),
            u"X-ABDATE;TYPE=pref "_qs);
  EXPECT_EQ(group1(C::danglingFragmentRegex(), u"Call me x-abdate"_qs), u"x-abdate"_qs);
  EXPECT_EQ(group1(C::danglingFragmentRegex(), u"abcX-FOO"_qs), u"X-FOO"_qs);
}

TEST(VCardCleanerHeaders, Recognition) {
  EXPECT_EQ(cleaner_detail::firstUnquotedColonIndex(u"ADR;LABEL=\"a:b\":x"_qs), 15);
  EXPECT_FALSE(cleaner_detail::propertyHeaderParts(u"TEL;X=\"open:1"_qs));
  EXPECT_FALSE(C::isPlausiblePropertyHeader(u"TEL;X=\"open:1"_qs));
  auto parts = cleaner_detail::propertyHeaderParts(u"item1.tel;type=cell:+1"_qs);
  EXPECT_EQ(parts->group, u"item1"_qs);
  EXPECT_EQ(parts->name, u"TEL"_qs);
  EXPECT_EQ(cleaner_detail::propertyHeaderParts(u"TEL\\;TYPE=HOME:1"_qs)->name, u"TEL"_qs);
  auto longGroup = cleaner_detail::propertyHeaderParts(u"abcdefghijk.TEL:1"_qs);
  EXPECT_TRUE(longGroup->group.isNull());
  EXPECT_EQ(longGroup->name, u"ABCDEFGHIJK.TEL"_qs);

  struct Row {
    QString line;
    bool plausible;
  } rows[] = {
      {u"abcdefghijk.TEL:1"_qs, true},
      {u":x"_qs, false},
      {u"1TEL:x"_qs, false},
      {u"MY_NAME:x"_qs, false},
      {u"https://example.com/a"_qs, false},
      {u"URL:https://example.com"_qs, true},
      {u"PHOTO;VALUE=URI:https://x/y"_qs, true},
      {u"Tel: 555 1234"_qs, true},
  };
  for (const auto& r : rows)
    EXPECT_EQ(C::isPlausiblePropertyHeader(r.line), r.plausible) << r.line.toStdString();
  EXPECT_FALSE(C::startsWithAnyHeader(u" TEL:1"_qs));
  EXPECT_EQ(C::trimTrailingWhitespace(u"abc \t\n"_qs), u"abc"_qs);
  EXPECT_EQ(C::trimTrailingWhitespace(u"  "_qs), u""_qs);
  EXPECT_TRUE(C::fastContains(u"BEGIN:VCARD"_qs, u"vcard"_qs));
  EXPECT_EQ(C::countColonsIn(u"a:b:c"_qs), 2);
}

TEST(VCardCleanerLines, CarriageReturnRepair) {
  struct Row {
    QString in, out;
    bool changed;
    const char* proves;
  } rows[] = {
      {u"A\r\r\nB\r\r\n"_qs, u"A\r\nB\r\n"_qs, true, "CR CR LF becomes CR LF"},
      {u"A\r\r\r\nB"_qs, u"A\r\nB"_qs, true, "the replacement repeats"},
      {u"A\r\rB\r\r\r\rC"_qs, u"A\r\nB\r\n\r\nC"_qs, true, "doubled bare CRs become CR LF pairs"},
      {u"A\r\rB\rC"_qs, u"A\r\rB\rC"_qs, false, "one single CR leaves the text alone"},
      {u"A\r\rB\nC"_qs, u"A\r\rB\nC"_qs, false, "doubled CRs beside LF breaks stay"},
  };
  for (const auto& r : rows) {
    bool changed = false;
    EXPECT_EQ(cleaner_detail::normalizeCRCRLFSeparators(r.in, &changed), r.out) << r.proves;
    EXPECT_EQ(changed, r.changed) << r.proves;
  }
}

TEST(VCardCleanerLines, Unfolding) {
  struct Row {
    QString in;
    QStringList out;
    const char* proves;
  } rows[] = {
      {u""_qs, {}, "an empty text"},
      {u"\r\n\n"_qs, {}, "only line breaks"},
      {u"NOTE:ab\r\n cd\r\n  ef"_qs, {u"NOTE:abcd ef"_qs}, "one blank is removed per fold"},
      {u"NOTE;ENCODING=QUOTED-PRINTABLE:a= \r\n b"_qs,
       {u"NOTE;ENCODING=QUOTED-PRINTABLE:a b"_qs},
       "a soft break at a fold goes; the line break and blank stand for the blank"},
      {u"NOTE;encoding=quoted-printable:a=\n b"_qs,
       {u"NOTE;encoding=quoted-printable:a b"_qs},
       "the test ignores case"},
      {u"NOTE:x\r\n \r\nEND:VCARD"_qs,
       {u"NOTE:x"_qs, u"END:VCARD"_qs},
       "the line break after a blank continuation ends the line"},
      {u"NOTE:a=\n b"_qs, {u"NOTE:a=b"_qs}, "without the encoding the '=' stays"},
      {u"NOTE:ENCODING=QUOTED-PRINTABLE a=\n b"_qs,
       {u"NOTE:ENCODING=QUOTED-PRINTABLE a=b"_qs},
       "the encoding in the value does not count"},
      {u"A:1\n\u00A0B:2"_qs, {u"A:1"_qs, u"\u00A0B:2"_qs}, "a no-break space is no fold"},
      {u"A:1\n\nB:2\n\n"_qs,
       {u"A:1"_qs, u""_qs, u"B:2"_qs},
       "inner empty lines stay, trailing ones go"},
      {u" x\nA:1"_qs, {u"xA:1"_qs}, "a leading continuation joins the first line"},
  };
  for (const auto& r : rows) EXPECT_EQ(C::unfoldLines(r.in), r.out) << r.proves;
}

TEST(VCardCleanerLines, Folding) {
  EXPECT_EQ(C::foldLine75(QString(75, u'a')).size(), 1);
  EXPECT_EQ(C::foldLine75(QString(76, u'a')).size(), 2);
  const QStringList hundred = C::foldLine75(QString(100, u'a'));
  EXPECT_EQ(hundred, (QStringList{QString(75, u'a'), u" "_qs + QString(25, u'a')}));
  const QString spaced = QString(60, u'a') + u" "_qs + QString(30, u'b');
  EXPECT_EQ(C::foldLine75(spaced).first(), QString(60, u'a') + u" "_qs);
  const QStringList wide = C::foldLine75(QString(40, QChar(0xE9)));
  EXPECT_EQ(wide.first().size(), 37);
  for (const QString& line : {QString(100, u'a'), spaced, QString(40, QChar(0xE9))}) {
    QString joined;
    for (const QString& p : C::foldLine75(line)) joined += p;
    EXPECT_EQ(C::unfoldLines(C::foldLine75(line).join(u"\r\n"_qs)), QStringList{line})
        << "folding round trip";
  }
}

TEST(VCardCleanerSoftBreaks, Tests) {
  EXPECT_TRUE(C::lineUsesQuotedPrintable(u"NOTE;encoding=quoted-printable:x"_qs));
  EXPECT_TRUE(C::lineUsesQuotedPrintable(u"NOTE;CHARSET=UTF-8;QUOTED-PRINTABLE:x"_qs))
      << "bare 2.1 parameter";
  EXPECT_FALSE(C::lineUsesQuotedPrintable(u"NOTE:ENCODING=QUOTED-PRINTABLE"_qs));
  EXPECT_TRUE(C::lineHasQuotedPrintableSoftBreak(u"a= \t"_qs));
  EXPECT_FALSE(C::lineHasQuotedPrintableSoftBreak(u""_qs));
  EXPECT_FALSE(C::lineHasQuotedPrintableSoftBreak(u"  "_qs));
  EXPECT_FALSE(C::lineHasQuotedPrintableSoftBreak(u"a=\u00A0"_qs));
  EXPECT_EQ(C::removeQuotedPrintableSoftBreakSuffixFrom(u"a=="_qs), u"a="_qs);
  EXPECT_EQ(C::removeQuotedPrintableSoftBreakSuffixFrom(u"a "_qs), u"a"_qs);

  struct Row {
    QString line;
    bool uri;
  } rows[] = {{u"https://example.com/x"_qs, true},
              {u"mailto:a@b.c"_qs, true},
              {u"urn:uuid:1"_qs, true},
              {u"URL:https://x"_qs, false},
              {u"X-ABC:https://x"_qs, false},
              {u"mailto:"_qs, false},
              {u"1abc://x"_qs, false},
              {u"skype:someone"_qs, false}};
  for (const auto& r : rows)
    EXPECT_EQ(C::lineLooksLikeStandaloneUriContinuation(r.line), r.uri) << r.line.toStdString();
}

TEST(VCardCleanerSoftBreaks, Merging) {
  const QString note = u"NOTE;ENCODING=QUOTED-PRINTABLE:a="_qs;
  struct Row {
    QStringList in, out;
    const char* proves;
  } rows[] = {
      {{note, u"=0D=0Ab"_qs},
       {u"NOTE;ENCODING=QUOTED-PRINTABLE:a=0D=0Ab"_qs},
       "a value line is merged"},
      {{note, u"TEL:1"_qs}, {note, u"TEL:1"_qs}, "a property line is not"},
      {{note, u"X-FOO:1"_qs}, {note, u"X-FOO:1"_qs}, "nor an extended property"},
      {{note, u" "_qs}, {note, u" "_qs}, "nor a blank line"},
      {{note, u"end:vcard"_qs}, {note, u"end:vcard"_qs}, "nor the card's end"},
      {{note, u"https://x.org/a"_qs},
       {u"NOTE;ENCODING=QUOTED-PRINTABLE:ahttps://x.org/a"_qs},
       "a link continues it"},
      {{note, u"Tel: 555 1234"_qs},
       {note, u"Tel: 555 1234"_qs},
       "a plausible header is not merged"},
      {{note, u"b="_qs, u"c"_qs},
       {u"NOTE;ENCODING=QUOTED-PRINTABLE:abc"_qs},
       "three lines become one"},
      {{u"NOTE:a="_qs, u"b"_qs}, {u"NOTE:a="_qs, u"b"_qs}, "no encoding, no merge"},
      {{u"b"_qs}, {u"b"_qs}, "the first line is never merged"},
  };
  for (const auto& r : rows) EXPECT_EQ(C::mergeQuotedPrintableSoftBreaks(r.in), r.out) << r.proves;
}

TEST(VCardCleanerValueRepairs, MembersAndNotes) {
  const QString h = u"X-ADDRESSBOOKSERVER-MEMBER"_qs;
  const QStringList two{h + u":urn:uuid:1"_qs, h + u":urn:uuid:2"_qs};
  for (const QString& sep : {u"&#10;"_qs, u"&#13;&#10;"_qs, u"&#13;"_qs})
    EXPECT_EQ(C::splitMemberNumericEntitiesWithHeader(h, u"urn:uuid:1"_qs + sep + u"urn:uuid:2"_qs),
              two);
  EXPECT_EQ(C::splitMemberNumericEntitiesWithHeader(h, u" urn:uuid:1 "_qs),
            QStringList{h + u":urn:uuid:1"_qs});
  EXPECT_TRUE(C::splitMemberNumericEntitiesWithHeader(h, u"&#10; "_qs).isEmpty());
  EXPECT_EQ(C::splitMemberNumericEntitiesWithHeader(h, u"  "_qs), QStringList{h + u":  "_qs});
  EXPECT_EQ(C::splitMemberNumericEntitiesWithHeader(h, u"urn:uuid:1&#10;X-ABLabel:x"_qs),
            (QStringList{h + u":urn:uuid:1"_qs, u"X-ABLabel:x"_qs}));

  EXPECT_EQ(C::decodeNoteNumericEntitiesToEscapes(u"a&#13;&#10;b"_qs), u"a\\nb"_qs);
  EXPECT_EQ(C::decodeNoteNumericEntitiesToEscapes(u"a&#10;&#13;b"_qs), u"a\\n\\nb"_qs);
  EXPECT_EQ(C::trimTrailingNoteSeparators(u"a&#10;b&#13;&#10;&#10;&#13;"_qs), u"a&#10;b"_qs);
  EXPECT_EQ(C::trimTrailingNoteSeparators(u"a&#10; "_qs), u"a&#10; "_qs);
}

TEST(VCardCleanerValueRepairs, DanglingFragments) {
  struct Row {
    QString value, expected;
    const char* proves;
  } rows[] = {
      {u"Call me X-ABDATE"_qs, u"Call me X-ABDATE"_qs, "a fragment after a space stays"},
      {u"555-1234X-ABLABEL;TYPE=x "_qs, u"555-1234"_qs,
       "a glued allowlisted name goes with its parameters"},
      {u"valX-FOOBAR"_qs, u"valX-FOOBAR"_qs, "a name not on the allowlist stays"},
      {u"valX-MSN"_qs, u"valX-MSN"_qs, "shorter than six characters stays"},
      {u"X-ABLABEL"_qs, u"X-ABLABEL"_qs, "a value of only a fragment stays"},
      {u"valX-ABLABELX-GENDER"_qs, u"valX-ABLABELX-GENDER"_qs,
       "the leftmost fragment is the whole run"},
      {u"valX-GENDER;TYPE=a b \t"_qs, u"val"_qs, "parameters and trailing blanks go too"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(C::trimDanglingExtendedFragmentsInValue(r.value), r.expected) << r.proves;
  EXPECT_EQ(cleaner_detail::trimDanglingExtendedFragmentsInLine(u"TEL:555X-ABLABEL"_qs, u"TEL"_qs),
            u"TEL:555"_qs);
  for (const auto& [line, name] : {std::pair{u"X-A:vX-ABLABEL"_qs, u"X-A"_qs},
                                   {u"NOTE:vX-ABLABEL"_qs, u"NOTE"_qs},
                                   {u"TEL555X-ABLABEL"_qs, u"TEL"_qs},
                                   {u"TEL:555"_qs, u"TEL"_qs}})
    EXPECT_TRUE(cleaner_detail::trimDanglingExtendedFragmentsInLine(line, name).isNull())
        << line.toStdString();
}

TEST(VCardCleanerSegmentation, SplitHelpers) {
  EXPECT_EQ(C::splitAtEmbeddedExtendedHeaders(u"NOTE:helloX-ABLABEL:x"_qs),
            (QStringList{u"NOTE:hello"_qs, u"X-ABLABEL:x"_qs}));
  EXPECT_EQ(C::splitAtEmbeddedExtendedHeaders(u"NOTE:aX-A:1X-B:2"_qs).size(), 3);
  for (const QString& whole : {u"NOTE:aX-Abc:1"_qs, u"NOTE:aX-AB :1"_qs, u"NOTE:aX-AB"_qs,
                               u"X-A;X-B=1:v"_qs, u"NOTE"_qs, u"NOTE:aVND-1-A:1 X-low:"_qs})
    EXPECT_EQ(C::splitAtEmbeddedExtendedHeaders(whole), QStringList{whole}) << whole.toStdString();
  EXPECT_EQ(C::splitAtEmbeddedExtendedHeaders(u"NOTE:aX-:1"_qs),
            (QStringList{u"NOTE:a"_qs, u"X-:1"_qs}));

  EXPECT_EQ(C::itemGroupSuffixOffset(u"Smithitem12"_qs), 5);
  for (const QString& t : {u"item12"_qs, u"Smithitem"_qs, u"Smithitem1a"_qs})
    EXPECT_EQ(C::itemGroupSuffixOffset(t), -1) << t.toStdString();
  const QString glued = u"FN:Smithitem3.TEL:1"_qs;
  const basis::RegexMatch m({basis::TextRange{3, 15}});
  EXPECT_EQ(C::gluedItemGroupPrefixLength(glued, m), 5); // "Smith" before item3.
  EXPECT_TRUE(C::hasFourUnescapedSemicolons(u"Doe;John;;;"_qs));
  EXPECT_FALSE(C::hasFourUnescapedSemicolons(u"Doe;John;;\\;"_qs));
}

TEST(VCardCleanerSegmentation, MergedLines) {
  struct Row {
    QString line;
    QStringList out;
    const char* proves;
  } rows[] = {
      {u"stray TEL:1X-ABLABEL:x"_qs,
       {u"stray TEL:1X-ABLABEL:x"_qs},
       "no header at the start: never split"},
      {u"NOTE:helloX-ABLABEL:work"_qs,
       {u"NOTE:hello"_qs, u"X-ABLABEL:work"_qs},
       "an allowlisted X- name is cut"},
      {u"TEL:555X-FOO:barX-ABLABEL:x"_qs,
       {u"TEL:555"_qs, u"X-FOO:bar"_qs, u"X-ABLABEL:x"_qs},
       "X- after a digit is cut when an allowlisted cut follows"},
      {u"TEL:555X-FOO:bar"_qs, {u"TEL:555X-FOO:bar"_qs}, "but not on its own"},
      {u"NOTE:helloX-foo:bar"_qs, {u"NOTE:helloX-foo:bar"_qs}, "X- after a letter is not cut"},
      {u"FN:John DoeN:Doe;John;;;"_qs,
       {u"FN:John Doe"_qs, u"N:Doe;John;;;"_qs},
       "FN glued to a full N"},
      {u"FN:John DoeN:Doe;John;;"_qs,
       {u"FN:John DoeN:Doe;John;;"_qs},
       "three semicolons are not enough"},
      {u"URL:http://a.b/x?EMAIL:y"_qs,
       {u"URL:http://a.b/x?EMAIL:y"_qs},
       "a guard character prevents the cut"},
      {u"URL:x1X-FOO:2X-ABLABEL:y"_qs,
       {u"URL:x1X-FOO:2X-ABLABEL:y"_qs},
       "a URL line stops at a name not allowlisted"},
      {u"TEL:x1X-FOO:2X-ABLABEL:y"_qs,
       {u"TEL:x1"_qs, u"X-FOO:2"_qs, u"X-ABLABEL:y"_qs},
       "elsewhere a later allowlisted cut carries the earlier ones"},
      {u"NOTE:x;TEL:1X-ABLABEL:y"_qs,
       {u"NOTE:x;"_qs, u"TEL:1"_qs, u"X-ABLABEL:y"_qs},
       "core names after ';' are cut"},
      {u"TEL:1"_qs, {u"TEL:1"_qs}, "one header alone"},
  };
  for (const auto& r : rows) EXPECT_EQ(C::segmentMergedLineIfSafe(r.line), r.out) << r.proves;
}

TEST(VCardCleanerSegmentation, SeamsAfterSplit) {
  EXPECT_EQ(C::postProcessSegmentsAfterSplit({u"X-ABLABEL:"_qs, u"Workitem2.TEL:1"_qs}),
            (QStringList{u"X-ABLABEL:Work"_qs, u"item2.TEL:1"_qs}));
  EXPECT_EQ(C::postProcessSegmentsAfterSplit({u"TEL:555X-AB"_qs, u"X-ABLABEL:x"_qs}),
            (QStringList{u"TEL:555"_qs, u"X-ABLABEL:x"_qs}));
  EXPECT_EQ(C::postProcessSegmentsAfterSplit({u"NOTE:a&#10;b"_qs}), QStringList{u"NOTE:a\\nb"_qs});
  EXPECT_EQ(C::postProcessSegmentsAfterSplit({u"X-ADDRESSBOOKSERVER-MEMBER:a&#10;b"_qs}),
            (QStringList{u"X-ADDRESSBOOKSERVER-MEMBER:a"_qs, u"X-ADDRESSBOOKSERVER-MEMBER:b"_qs}));
}

TEST(VCardCleanerDeduplication, SingularAndMembers) {
  const QString b = u"BEGIN:VCARD"_qs, e = u"END:VCARD"_qs;
  struct Row {
    QStringList in, out;
    const char* proves;
  } rows[] = {
      {{b, u"X-CREATED:1"_qs, u"FN:a"_qs, u"X-CREATED:2"_qs, u"X-CREATED:3"_qs, e},
       {b, u"FN:a"_qs, u"X-CREATED:3"_qs, e},
       "the last of a singular property survives"},
      {{b, u"item1.X-ABSHOWAS:COMPANY"_qs, u"x-abshowas:PERSON"_qs, e},
       {b, u"x-abshowas:PERSON"_qs, e},
       "groups and case do not separate them"},
      {{b, u"VND-63-SENSITIVE-CONTENT-CONFIG:1"_qs, u"VND-63-SENSITIVE-CONTENT-CONFIG:2"_qs,
        u"VND-7-SENSITIVE-CONTENT-CONFIG:1"_qs, u"VND-7-SENSITIVE-CONTENT-CONFIG:2"_qs, e},
       {b, u"VND-63-SENSITIVE-CONTENT-CONFIG:2"_qs, u"VND-7-SENSITIVE-CONTENT-CONFIG:1"_qs,
        u"VND-7-SENSITIVE-CONTENT-CONFIG:2"_qs, e},
       "only exact names are singular"},
      {{u"X-CREATED:0"_qs, b, u"X-CREATED:1"_qs, e, u"X-CREATED:0"_qs, b, u"X-CREATED:2"_qs, e},
       {u"X-CREATED:0"_qs, b, u"X-CREATED:1"_qs, e, u"X-CREATED:0"_qs, b, u"X-CREATED:2"_qs, e},
       "each card keeps its own; lines outside cards stay"},
      {{b, u"X-CREATED:1"_qs, b, u"X-CREATED:2"_qs, e},
       {b, u"X-CREATED:1"_qs, b, u"X-CREATED:2"_qs, e},
       "a second BEGIN ends the first card"},
      {{b, u"X-CREATED:1"_qs, u"X-CREATED:2"_qs},
       {b, u"X-CREATED:2"_qs},
       "a card without END is still cleaned"},
      {{u" BEGIN:VCARD"_qs, u"X-CREATED:1"_qs, u"X-CREATED:2"_qs},
       {u" BEGIN:VCARD"_qs, u"X-CREATED:1"_qs, u"X-CREATED:2"_qs},
       "a space before BEGIN opens no card"},
      {{b, u"X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:1234"_qs,
        u"X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:1234"_qs,
        u"X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:ABCD"_qs,
        u"X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:abcd"_qs, u"MEMBER:x"_qs, u"MEMBER:x"_qs, e},
       {b, u"X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:1234"_qs,
        u"X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:ABCD"_qs,
        u"X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:abcd"_qs, u"MEMBER:x"_qs, u"MEMBER:x"_qs, e},
       "the first of each member value survives, exact comparison"},
  };
  for (const auto& r : rows) EXPECT_EQ(C::deduplicateSingularProperties(r.in), r.out) << r.proves;
  EXPECT_FALSE(C::containsSingularPropertyIn({}));
  EXPECT_FALSE(C::containsSingularPropertyIn({u"MEMBER:x"_qs, u"no colon"_qs}));
  EXPECT_TRUE(C::containsSingularPropertyIn({u"X-ADDRESSBOOKSERVER-MEMBER:x"_qs}));
}

TEST(VCardCleanerPipeline, ReturnsCleanTextUnchanged) {
  struct Row {
    QString text;
    const char* proves;
  } rows[] = {
      {u""_qs, "empty"},
      {u"no card\r\r\nhere"_qs, "no envelope, even with doubled CRs"},
      {u"prose\nBEGIN:VCARD\nFN:x\nEND:VCARD"_qs, "leading prose"},
      {u"BEGIN:VCARD\nFN:x\nEND:VCARD\nprose"_qs, "trailing prose"},
      {u"\uFEFF \n\u200Bbegin:vcard\nFN:x\nNOTE:folded\n  line\nend:vcard\n\n"_qs,
       "trimmed envelope, lower case"},
  };
  for (const auto& r : rows) {
    VCardCleaner c;
    EXPECT_EQ(c.clean(r.text), r.text) << r.proves;
    EXPECT_FALSE(c.lastDidClean()) << r.proves;
    EXPECT_TRUE(c.lastCleaningSummaries().isEmpty()) << r.proves;
  }
}

TEST(VCardCleanerPipeline, Repairs) {
  struct Row {
    QString in, out;
    QStringList summaries;
    const char* proves;
  } rows[] = {
      {u"BEGIN:VCARD\r\r\nFN:x\r\r\n folded\r\r\nEND:VCARD\r\r\n"_qs,
       u"BEGIN:VCARD\r\nFN:x\r\n folded\r\nEND:VCARD\r\n"_qs,
       {u"Normalized malformed CRCRLF separators"_qs},
       "CRCRLF only: repaired, not refolded"},
      {u"\nBEGIN:VCARD\nNOTE;ENCODING=QUOTED-PRINTABLE:a=\nb\nEND:VCARD\n\n"_qs,
       u"\r\nBEGIN:VCARD\r\nNOTE;ENCODING=QUOTED-PRINTABLE:ab\r\nEND:VCARD"_qs,
       {u"Performed vCard normalization"_qs},
       "soft breaks joined, CRLF, leading empty line kept"},
      {u"BEGIN:VCARD\nNOTE;ENCODING=QUOTED-PRINTABLE:a=\nb\nX-LONG:"_qs + QString(100, u'x') +
           u"\nEND:VCARD"_qs,
       u"BEGIN:VCARD\r\nNOTE;ENCODING=QUOTED-PRINTABLE:ab\r\nX-LONG:"_qs + QString(100, u'x') +
           u"\r\nEND:VCARD"_qs,
       {u"Performed vCard normalization"_qs},
       "quoted-printable text is never refolded"},
      {u"BEGIN:VCARD\nNOTE:hi thereX-ABLABEL:work\nEND:VCARD"_qs,
       u"BEGIN:VCARD\r\nNOTE:hi there\r\nX-ABLABEL:work\r\nEND:VCARD"_qs,
       {u"NOTE: extracted trailing allowlisted property"_qs},
       "an allowlisted property glued to a NOTE"},
      {u"BEGIN:VCARD\nNOTE:hi there X-ABLABEL:work\nEND:VCARD"_qs,
       u"BEGIN:VCARD\nNOTE:hi there X-ABLABEL:work\nEND:VCARD"_qs,
       {},
       "after a space it stays in the NOTE"},
      {u"BEGIN:VCARD\nNOTE:call TEL:1\nEND:VCARD"_qs,
       u"BEGIN:VCARD\nNOTE:call TEL:1\nEND:VCARD"_qs,
       {},
       "a standard name is never extracted"},
      {u"BEGIN:VCARD\nitem1.NOTE:a&#13;&#10;b\nEND:VCARD"_qs,
       u"BEGIN:VCARD\r\nitem1.NOTE:a\\nb\r\nEND:VCARD"_qs,
       {u"NOTE: decoded numeric entities"_qs},
       "a grouped NOTE takes the NOTE path"},
      {u"BEGIN:VCARD\nTEL:555X-ABLABEL:x\nGARBAGE TEL:1X-ABLABEL:y\nEND:VCARD"_qs,
       u"BEGIN:VCARD\r\nTEL:555\r\nX-ABLABEL:x\r\nGARBAGE TEL:1X-ABLABEL:y\r\nEND:VCARD"_qs,
       {u"Split merged properties starting at TEL"_qs},
       "a merged line is split; one without a header is not"},
      {u"BEGIN:VCARD\nX-ADDRESSBOOKSERVER-MEMBER:urn:uuid:1&#10;urn:uuid:2\nEND:VCARD"_qs,
       u"BEGIN:VCARD\r\nX-ADDRESSBOOKSERVER-MEMBER:urn:uuid:1\r\nX-ADDRESSBOOKSERVER-MEMBER:urn:uuid:2\r\nEND:VCARD"_qs,
       {u"Split numeric entities in X-ADDRESSBOOKSERVER-MEMBER"_qs},
       "member entities split"},
      {u"BEGIN:VCARD\nX-ADDRESSBOOKSERVER-MEMBER:urn:uuid:1X-ABLABEL:x\nEND:VCARD"_qs,
       u"BEGIN:VCARD\r\nX-ADDRESSBOOKSERVER-MEMBER:urn:uuid:1\r\nX-ABLABEL:x\r\nEND:VCARD"_qs,
       {u"Split merged properties starting at X-ADDRESSBOOKSERVER-MEMBER"_qs},
       "a member line its own split leaves alone is still segmented"},
      {u"BEGIN:VCARD\nX-ADDRESSBOOKSERVER-MEMBER:&#10;\nFN:x\nEND:VCARD"_qs,
       u"BEGIN:VCARD\r\nFN:x\r\nEND:VCARD"_qs,
       {u"Split numeric entities in X-ADDRESSBOOKSERVER-MEMBER"_qs},
       "a member line of only breaks is dropped"},
      {u"BEGIN:VCARD\nTEL:555X-ABLABEL\nEND:VCARD"_qs,
       u"BEGIN:VCARD\r\nTEL:555\r\nEND:VCARD"_qs,
       {u"Trimmed dangling extended fragment after TEL"_qs},
       "a dangling fragment is trimmed"},
      {u"BEGIN:VCARD\nX-CREATED:1\nX-CREATED:2\nEND:VCARD"_qs,
       u"BEGIN:VCARD\r\nX-CREATED:2\r\nEND:VCARD"_qs,
       {u"Removed duplicate metadata properties"_qs},
       "de-duplication alone rebuilds"},
      {u"BEGIN:VCARD\r\r\nTEL:555X-ABLABEL\r\r\nEND:VCARD"_qs,
       u"BEGIN:VCARD\r\nTEL:555\r\nEND:VCARD"_qs,
       {u"Normalized malformed CRCRLF separators"_qs,
        u"Trimmed dangling extended fragment after TEL"_qs},
       "the separator summary comes first"},
  };
  for (const auto& r : rows) {
    VCardCleaner c;
    EXPECT_EQ(c.clean(r.in), r.out) << r.proves;
    EXPECT_EQ(c.lastCleaningSummaries(), r.summaries) << r.proves;
    EXPECT_EQ(c.lastDidClean(), !r.summaries.isEmpty()) << r.proves;
  }
}

TEST(VCardCleanerPipeline, OutputOfARunIsStable) {
  VCardCleaner c;
  const QString once = c.clean(u"BEGIN:VCARD\nNOTE:aX-ABLABEL:b\nX-LONG:"_qs + QString(120, u'y') +
                               u"\nEND:VCARD"_qs);
  EXPECT_TRUE(c.lastDidClean());
  EXPECT_EQ(c.clean(once), once);
  EXPECT_FALSE(c.lastDidClean());
  c.setDebugLoggingEnabled(true);
  c.clean(once);
  EXPECT_EQ(c.debugTotalLines(), 5);
  EXPECT_EQ(c.debugFastPathLines(), 5);
}

TEST(VCardCleanerPipeline, LongLinesWithoutAHeaderAfterTheirColon) {
  // 400 KB of header-like text after the value's colon: each position used to be
  // searched to the end of the line for a colon, minutes for one damaged card.
  const QString tail = QString(u"X-A;"_qs).repeated(100000);
  auto cards = *VCard::vCardsFromString(u"BEGIN:VCARD\r\nVERSION:3.0\r\nNOTE:a:b"_qs + tail +
                                        u"\r\nTEL:1:2"_qs + tail + u"\r\nEND:VCARD\r\n"_qs);
  ASSERT_EQ(cards.size(), 1);
  EXPECT_EQ(cards[0]->propertiesWithName(u"NOTE"_qs)->first()->textValue(), u"a:b"_qs + tail);
  EXPECT_EQ(cards[0]->propertiesWithName(u"TEL"_qs)->first()->textValue(), u"1:2"_qs + tail);
}

TEST(VCardCleanerPipeline, GroupPrefixOfHeadersMatchesTheGroupPattern) {
  // propertyHeaderParts finds groups without running groupPrefixRegex; both must agree.
  for (const QString& line :
       {u"item1.TEL:1"_qs, u"abcdefghij.TEL:1"_qs, u"abcdefghijk.TEL:1"_qs, u"1item.TEL:1"_qs,
        u"a-b.TEL:1"_qs, u"ä.TEL:1"_qs, u".TEL:1"_qs, u"item1TEL:1"_qs, u"x.:1"_qs}) {
    auto m =
        C::groupPrefixRegex().firstMatch(line.left(cleaner_detail::firstUnquotedColonIndex(line)));
    const QString expected =
        m && m->range().location == 0 ? line.left(m->range().end() - 1) : QString();
    EXPECT_EQ(cleaner_detail::propertyHeaderParts(line)->group, expected) << line.toStdString();
  }
}

#include "ZentactModel/GroupDovi/GroupDoviTemplateCompiler.h"

#include <gtest/gtest.h>

using namespace zentact;
using K = GroupDoviRenderIssueKind;

namespace {

GroupDoviCompiledPart compileBody(const QString& body) {
  return GroupDoviTemplateCompiler::compile({1, QString(), body}).body;
}

// Segments written as text, with tokens in brackets: "Hi |[recipient.firstName]|!".
QString describe(const GroupDoviCompiledPart& part) {
  QStringList pieces;
  for (const auto& segment : part.segments)
    pieces << (segment.text()
                   ? *segment.text()
                   : QLatin1Char('[') + segment.occurrence()->token.sourceKey() + QLatin1Char(']'));
  return pieces.join(QLatin1Char('|'));
}

struct IssueAt {
  K kind;
  qsizetype location;
  qsizetype length;
};

} // namespace

TEST(GroupDoviTemplateCompiler, SegmentsAndIssuesOfVersionOne) {
  const QString longKey = QStringLiteral("a").repeated(64);
  struct Case {
    QString source;
    QString segments;
    std::vector<IssueAt> issues;
  };
  const Case cases[] = {
      {QString(), QString(), {}},
      {QStringLiteral("Hello"), QStringLiteral("Hello"), {}},
      {QStringLiteral("Hi %{recipient.firstName}%!"),
       QStringLiteral("Hi |[recipient.firstName]|!"),
       {}},
      {QStringLiteral("Price }% off"),
       QStringLiteral("Price |}%| off"),
       {{K::malformedToken, 6, 2}}},
      {QStringLiteral("Dear %{recipient.firstName"),
       QStringLiteral("Dear |%{recipient.firstName"),
       {{K::malformedToken, 5, 21}}},
      {QStringLiteral("}%{custom.x}%"),
       QStringLiteral("}%|{custom.x|}%"),
       {{K::malformedToken, 0, 2}, {K::malformedToken, 11, 2}}},
      {QStringLiteral("%{recipient.FirstName}%"),
       QStringLiteral("%{recipient.FirstName}%"),
       {{K::unknownToken, 0, 23}}},
      {QStringLiteral("%{ recipient.firstName }%"),
       QStringLiteral("%{ recipient.firstName }%"),
       {{K::unknownToken, 0, 25}}},
      {QStringLiteral("%{recipient.}%"),
       QStringLiteral("%{recipient.}%"),
       {{K::unknownToken, 0, 14}}},
      {QStringLiteral("%{.firstName}%"),
       QStringLiteral("%{.firstName}%"),
       {{K::unknownToken, 0, 14}}},
      {QStringLiteral("%{%{custom.a}%"),
       QStringLiteral("%{%{custom.a}%"),
       {{K::unknownToken, 0, 14}}},
      {QStringLiteral("%{recipient}%"),
       QStringLiteral("%{recipient}%"),
       {{K::malformedToken, 0, 13}}},
      {QStringLiteral("%{a.b.c}%"), QStringLiteral("%{a.b.c}%"), {{K::malformedToken, 0, 9}}},
      {QStringLiteral("%{}%"), QStringLiteral("%{}%"), {{K::malformedToken, 0, 4}}},
      {QStringLiteral("%{custom.}%"), QStringLiteral("%{custom.}%"), {{K::malformedToken, 0, 11}}},
      {QStringLiteral("%{custom.Project}%"),
       QStringLiteral("%{custom.Project}%"),
       {{K::malformedToken, 0, 18}}},
      {QStringLiteral("%{custom.1x}%"),
       QStringLiteral("%{custom.1x}%"),
       {{K::malformedToken, 0, 13}}},
      {QStringLiteral("%{custom._x}%"),
       QStringLiteral("%{custom._x}%"),
       {{K::malformedToken, 0, 13}}},
      {QStringLiteral("%{custom.é}%"),
       QStringLiteral("%{custom.é}%"),
       {{K::malformedToken, 0, 12}}},
      {QStringLiteral("%{custom.%1}%").arg(longKey),
       QStringLiteral("[custom.%1]").arg(longKey),
       {}},
      {QStringLiteral("%{custom.%1a}%").arg(longKey),
       QStringLiteral("%{custom.%1a}%").arg(longKey),
       {{K::malformedToken, 0, 76}}},
      {QStringLiteral("%{custom.a}%%{custom.b}%"), QStringLiteral("[custom.a]|[custom.b]"), {}},
      {QStringLiteral("%{current.friday}% %{sender.suffix}%"),
       QStringLiteral("[current.friday]| |[sender.suffix]"),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.toStdString());
    const auto part = compileBody(c.source);
    EXPECT_EQ(describe(part), c.segments);
    QString joined;
    for (const auto& segment : part.segments) {
      EXPECT_FALSE(segment.sourceText().isEmpty());
      joined += segment.sourceText();
    }
    EXPECT_EQ(joined, c.source);
    ASSERT_EQ(part.issues.size(), qsizetype(c.issues.size()));
    for (size_t i = 0; i < c.issues.size(); ++i) {
      const auto& issue = part.issues[qsizetype(i)];
      EXPECT_EQ(issue.kind, c.issues[i].kind);
      EXPECT_EQ(issue.part, GroupDoviSourcePart::body);
      EXPECT_EQ(issue.range, (GroupDoviSourceRange{c.issues[i].location, c.issues[i].length}));
      EXPECT_EQ(issue.token, c.source.mid(c.issues[i].location, c.issues[i].length));
    }
  }
}

TEST(GroupDoviTemplateCompiler, OccurrencesCountUtf16UnitsOfTheirPart) {
  const auto compiled = GroupDoviTemplateCompiler::compile(
      {1, QStringLiteral("Hi %{recipient.firstName}%!"),
       QString::fromUtf8("\xF0\x9F\x98\x80%{custom.project_2}% }%")});
  const auto subject = compiled.subject.occurrences();
  ASSERT_EQ(subject.size(), 1);
  EXPECT_EQ(subject[0].token, GroupDoviTokenID::recipient(GroupDoviContactField::firstName));
  EXPECT_EQ(subject[0].literal, QStringLiteral("%{recipient.firstName}%"));
  EXPECT_EQ(subject[0].range, (GroupDoviSourceRange{3, 23}));
  const auto body = compiled.body.occurrences();
  ASSERT_EQ(body.size(), 1);
  EXPECT_EQ(body[0].range, (GroupDoviSourceRange{2, 20}));
  ASSERT_EQ(compiled.body.issues.size(), 1);
  EXPECT_EQ(compiled.body.issues[0].range, (GroupDoviSourceRange{23, 2}));
  EXPECT_TRUE(compiled.issues.isEmpty());
}

TEST(GroupDoviTemplateCompiler, OtherSyntaxVersionsStayVerbatim) {
  for (std::int16_t version : {std::int16_t(0), std::int16_t(2), std::int16_t(-1)}) {
    const auto compiled = GroupDoviTemplateCompiler::compile(
        {version, QString(), QStringLiteral("%{recipient.email}%")});
    ASSERT_EQ(compiled.subject.segments.size(), 1);
    EXPECT_EQ(compiled.subject.segments[0].sourceText(), QString());
    ASSERT_EQ(compiled.body.segments.size(), 1);
    EXPECT_TRUE(compiled.body.segments[0].text());
    EXPECT_TRUE(compiled.body.issues.isEmpty());
    EXPECT_EQ(compiled.issues, (QList<GroupDoviRenderIssue>{{K::unsupportedSyntaxVersion,
                                                             GroupDoviSourcePart::wholeTemplate,
                                                             {0, 0},
                                                             std::nullopt}}));
  }
}

TEST(GroupDoviTemplateCompiler, KeysResolveBothWays) {
  EXPECT_EQ(GroupDoviTemplateCompiler::tokenID(QStringLiteral("custom.project_2")),
            GroupDoviTokenID::custom(QStringLiteral("project_2")));
  for (const char* key : {"Recipient.email", "custom.2x", "recipient.email.x", ""})
    EXPECT_EQ(GroupDoviTemplateCompiler::tokenID(QLatin1String(key)), std::nullopt) << key;
  for (GroupDoviContactField field : allGroupDoviContactFields()) {
    for (const auto& token : {GroupDoviTokenID::recipient(field), GroupDoviTokenID::sender(field)})
      EXPECT_EQ(GroupDoviTemplateCompiler::tokenID(token.sourceKey()), token);
  }
  for (GroupDoviCurrentField field : allGroupDoviCurrentFields())
    EXPECT_EQ(GroupDoviTemplateCompiler::tokenID(GroupDoviTokenID::current(field).sourceKey()),
              GroupDoviTokenID::current(field));
}

#include "GroupDoviTemplateCompiler.h"

namespace zentact {

namespace {

const QString kOpen = QStringLiteral("%{");
const QString kClose = QStringLiteral("}%");
constexpr qsizetype kMaximumCustomKeyLength = 64;

bool isCustomKey(const QString& name) {
  if (name.isEmpty() || name.size() > kMaximumCustomKeyLength) return false;
  if (name[0] < u'a' || name[0] > u'z') return false;
  for (QChar c : name) {
    const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
    if (!allowed) return false;
  }
  return true;
}

struct Resolution {
  std::optional<GroupDoviTokenID> token;
  GroupDoviRenderIssueKind issue = GroupDoviRenderIssueKind::unknownToken;
};

Resolution resolve(const QString& key) {
  const QStringList pieces = key.split(QLatin1Char('.'), Qt::KeepEmptyParts);
  if (pieces.size() != 2) return {std::nullopt, GroupDoviRenderIssueKind::malformedToken};
  const QString& space = pieces[0];
  const QString& name = pieces[1];
  if (space == u"recipient" || space == u"sender") {
    const auto field = groupDoviContactField(name);
    if (!field) return {};
    return {space == u"recipient" ? GroupDoviTokenID::recipient(*field)
                                  : GroupDoviTokenID::sender(*field)};
  }
  if (space == u"current") {
    if (const auto field = groupDoviCurrentField(name)) return {GroupDoviTokenID::current(*field)};
    return {};
  }
  if (space == u"custom") {
    if (isCustomKey(name)) return {GroupDoviTokenID::custom(name)};
    return {std::nullopt, GroupDoviRenderIssueKind::malformedToken};
  }
  return {};
}

GroupDoviCompiledPart compilePart(const QString& text, GroupDoviSourcePart part) {
  GroupDoviCompiledPart compiled;
  const qsizetype length = text.size();
  const auto appendText = [&](qsizetype from, qsizetype to) {
    if (to > from) compiled.segments.append({text.mid(from, to - from)});
  };
  const auto addIssue = [&](GroupDoviRenderIssueKind kind, qsizetype location, QString literal) {
    const qsizetype size = literal.size();
    compiled.issues.append({kind, part, {location, size}, std::move(literal)});
  };
  qsizetype pos = 0;
  while (pos < length) {
    const qsizetype open = text.indexOf(kOpen, pos);
    const qsizetype close = text.indexOf(kClose, pos);
    if (close >= 0 && (open < 0 || close < open)) {
      // A stray closing stays as its own text segment.
      appendText(pos, close);
      compiled.segments.append({kClose});
      addIssue(GroupDoviRenderIssueKind::malformedToken, close, kClose);
      pos = close + 2;
      continue;
    }
    if (open < 0) {
      appendText(pos, length);
      break;
    }
    appendText(pos, open);
    const qsizetype keyEnd = text.indexOf(kClose, open + 2);
    if (keyEnd < 0) {
      const QString rest = text.mid(open);
      compiled.segments.append({rest});
      addIssue(GroupDoviRenderIssueKind::malformedToken, open, rest);
      break;
    }
    const qsizetype end = keyEnd + 2;
    QString literal = text.mid(open, end - open);
    const Resolution resolution = resolve(text.mid(open + 2, keyEnd - open - 2));
    if (resolution.token) {
      compiled.segments.append(
          {GroupDoviTokenOccurrence{*resolution.token, literal, {open, end - open}}});
    } else {
      compiled.segments.append({literal});
      addIssue(resolution.issue, open, std::move(literal));
    }
    pos = end;
  }
  return compiled;
}

GroupDoviCompiledPart verbatim(const QString& text) {
  return {{GroupDoviCompiledSegment{text}}, {}};
}

} // namespace

std::optional<GroupDoviSyntaxVersion> groupDoviSyntaxVersion(qint64 raw) {
  if (raw == qint64(GroupDoviSyntaxVersion::v1)) return GroupDoviSyntaxVersion::v1;
  return std::nullopt;
}

QList<GroupDoviTokenOccurrence> GroupDoviCompiledPart::occurrences() const {
  QList<GroupDoviTokenOccurrence> found;
  for (const auto& segment : segments) {
    if (const auto* occurrence = segment.occurrence()) found.append(*occurrence);
  }
  return found;
}

namespace GroupDoviTemplateCompiler {

std::optional<GroupDoviTokenID> tokenID(const QString& sourceKey) {
  return resolve(sourceKey).token;
}

GroupDoviCompiledTemplate compile(const GroupDoviTemplateSource& source) {
  if (!groupDoviSyntaxVersion(source.syntaxVersion)) {
    return {verbatim(source.subject),
            verbatim(source.body),
            {GroupDoviRenderIssue{GroupDoviRenderIssueKind::unsupportedSyntaxVersion,
                                  GroupDoviSourcePart::wholeTemplate,
                                  {0, 0},
                                  std::nullopt}}};
  }
  return {compilePart(source.subject, GroupDoviSourcePart::subject),
          compilePart(source.body, GroupDoviSourcePart::body),
          {}};
}

} // namespace GroupDoviTemplateCompiler

} // namespace zentact

#pragma once
// Group Dovi templates: a subject and a body with "%{namespace.name}%" tokens. The compiler
// splits each part into text and token segments and reports what it cannot read as
// issues; it never fails and never drops a character, so unreadable text stays visible.
// Positions count UTF-16 units of the subject or body alone. Pure, any thread.

#include "ZentactModel/GroupDovi/GroupDoviIssues.h"
#include "ZentactModel/GroupDovi/GroupDoviTokens.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

namespace zentact {

enum class GroupDoviSyntaxVersion : std::int16_t { v1 = 1 };
std::optional<GroupDoviSyntaxVersion> groupDoviSyntaxVersion(qint64 raw);

// Any version number is accepted here, so a stored template of another version still
// compiles and is reported.
struct GroupDoviTemplateSource {
  std::int16_t syntaxVersion = std::int16_t(GroupDoviSyntaxVersion::v1);
  QString subject;
  QString body;
  bool operator==(const GroupDoviTemplateSource&) const = default;
};

struct GroupDoviTokenOccurrence {
  GroupDoviTokenID token;
  QString literal; // both delimiters included
  GroupDoviSourceRange range;
  bool operator==(const GroupDoviTokenOccurrence&) const = default;
};

struct GroupDoviCompiledSegment {
  std::variant<QString, GroupDoviTokenOccurrence> content;

  const QString* text() const { return std::get_if<QString>(&content); }
  const GroupDoviTokenOccurrence* occurrence() const {
    return std::get_if<GroupDoviTokenOccurrence>(&content);
  }
  // The text of a text segment, the literal of a token segment.
  const QString& sourceText() const { return text() ? *text() : occurrence()->literal; }
  bool operator==(const GroupDoviCompiledSegment&) const = default;
};

struct GroupDoviCompiledPart {
  QList<GroupDoviCompiledSegment> segments;
  QList<GroupDoviRenderIssue> issues;

  QList<GroupDoviTokenOccurrence> occurrences() const;
  bool operator==(const GroupDoviCompiledPart&) const = default;
};

struct GroupDoviCompiledTemplate {
  GroupDoviCompiledPart subject;
  GroupDoviCompiledPart body;
  QList<GroupDoviRenderIssue> issues; // of the template as a whole
  bool operator==(const GroupDoviCompiledTemplate&) const = default;
};

namespace GroupDoviTemplateCompiler {
// The token a key (the text between the delimiters) names, or nothing.
std::optional<GroupDoviTokenID> tokenID(const QString& sourceKey);
GroupDoviCompiledTemplate compile(const GroupDoviTemplateSource& source);
} // namespace GroupDoviTemplateCompiler

} // namespace zentact

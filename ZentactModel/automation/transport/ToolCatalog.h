#pragma once
// The tool catalog ("tool-metadata.json"): the tools MCP clients see, their arguments and
// the JSON Schemas of those arguments, and how each tool becomes its tools/list entry.
//
// Threads: every value is immutable once decoded and may be read from any thread; schema
// nodes are shared read-only.

#include "ZentactModel/automation/transport/AutomationMachineValues.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zentact::automation {

class ToolSchemaDescriptor;
using ToolSchemaPointer = std::shared_ptr<const ToolSchemaDescriptor>;

// One JSON Schema fragment. A "description" inside it is ignored: only the parameter's
// description reaches the rendered schema, and only at the top level.
class ToolSchemaDescriptor {
public:
  ToolSchemaDescriptor() = default;
  ToolSchemaDescriptor(const ToolSchemaDescriptor&) = delete;
  ToolSchemaDescriptor& operator=(const ToolSchemaDescriptor&) = delete;
  // Releases a long chain of item schemas level by level, so a schema nested many arrays
  // deep costs no stack when it goes.
  ~ToolSchemaDescriptor();

  static ToolSchemaPointer fromJSON(const AutomationMachineJSONValue& json, const QString& path);

  // The members of this descriptor's JSON Schema object.
  AutomationMachineJSONValue::Object jsonSchema(const std::optional<QString>& description) const;

  std::optional<QString> type;
  std::optional<QString> format;
  std::optional<QStringList> enumeration;
  std::optional<double> minimum;
  std::optional<double> maximum;
  std::optional<std::int64_t> maxItems;
  std::optional<std::int64_t> minItems;
  std::optional<std::int64_t> minLength;
  std::optional<std::int64_t> maxLength;
  std::optional<std::int64_t> minProperties;
  std::optional<QString> pattern;
  std::optional<AutomationMachineJSONValue> defaultValue;
  std::optional<AutomationMachineJSONValue::Array> examples;
  // Mutable only so the destructor can detach the chain; never changed after decoding.
  mutable ToolSchemaPointer items;
  std::optional<std::vector<ToolSchemaPointer>> oneOf;
  std::optional<std::map<QString, ToolSchemaPointer>> properties;
  std::optional<bool> additionalProperties;
  std::optional<QStringList> required;
};

struct ToolAnnotations {
  std::optional<bool> readOnlyHint;
  std::optional<bool> destructiveHint;
  std::optional<bool> idempotentHint;
  std::optional<bool> openWorldHint;

  static ToolAnnotations fromJSON(const AutomationMachineJSONValue& json, const QString& path);
  // Present hints only; also the annotations' own JSON form.
  AutomationMachineJSONValue jsonValue() const;
};

struct ToolTransportDescriptor {
  QString array; // "csv": an array travels as its texts joined by ", "
};

struct ToolParameterDescriptor {
  QString name; // machine-facing
  QString key;  // MCP-facing
  std::optional<QStringList> acceptedKeys;
  QString description;
  bool required = false;
  ToolSchemaPointer schema;
  std::optional<ToolTransportDescriptor> transport;
};

struct ToolDefinition {
  QString commandName;
  QString toolName;
  QString title;
  QString description;
  ToolAnnotations annotations;
  std::optional<AutomationMachineJSONValue::Object> inputSchemaConstraints;
  std::vector<ToolParameterDescriptor> parameters;

  // The tools/list entry: name, title, description, inputSchema, annotations.
  AutomationMachineJSONValue toolsListEntry() const;
};

struct ToolMetadataDocument {
  std::vector<ToolDefinition> tools;

  // Throws AutomationDecodingError naming the member that failed; no partial catalog.
  static ToolMetadataDocument decode(const QByteArray& utf8);
};

} // namespace zentact::automation

#include "ToolCatalog.h"

#include <cmath>

namespace zentact::automation {

namespace {

using JV = AutomationMachineJSONValue;

// 2^63, the first double above the signed 64-bit range.
constexpr double kInt64Bound = 9223372036854775808.0;

// A member that is missing or null counts as absent.
const JV* present(const JV::Object& object, const QString& key) {
  const JV* value = member(object, key);
  return value && !value->isNull() ? value : nullptr;
}

const JV& required(const JV::Object& object, const QString& key, const QString& path) {
  const JV* value = present(object, key);
  if (!value) throwDecoding(joinPath(path, key), QStringLiteral("missing required member"));
  return *value;
}

QString text(const JV& value, const QString& path) {
  if (const QString* s = value.stringIfAny()) return *s;
  throwDecoding(path, QStringLiteral("expected a string"));
}

bool boolean(const JV& value, const QString& path) {
  if (value.kind() == JV::Kind::Bool) return value.boolean();
  throwDecoding(path, QStringLiteral("expected a boolean"));
}

double number(const JV& value, const QString& path) {
  if (value.kind() == JV::Kind::Integer) return static_cast<double>(value.integer());
  if (value.kind() == JV::Kind::Double) return value.doubleValue();
  throwDecoding(path, QStringLiteral("expected a number"));
}

std::int64_t wholeNumber(const JV& value, const QString& path) {
  if (value.kind() == JV::Kind::Integer) return value.integer();
  throwDecoding(path, QStringLiteral("expected a whole number"));
}

const JV::Array& array(const JV& value, const QString& path) {
  if (const auto* a = value.arrayIfAny()) return *a;
  throwDecoding(path, QStringLiteral("expected an array"));
}

QStringList texts(const JV& value, const QString& path) {
  QStringList result;
  const auto& items = array(value, path);
  for (std::size_t i = 0; i < items.size(); ++i)
    result << text(items[i], path + QStringLiteral("[%1]").arg(i));
  return result;
}

template <typename T, typename Read>
std::optional<T> optional(const JV::Object& object, const QString& key, const QString& path,
                          Read read) {
  if (const JV* value = present(object, key)) return read(*value, joinPath(path, key));
  return std::nullopt;
}

JV textArray(const QStringList& list) {
  JV::Array items;
  for (const auto& t : list) items.emplace_back(t);
  return JV(std::move(items));
}

// A whole value within the signed 64-bit range is written as an integer; others (also
// whole values beyond that range) as a double.
JV schemaNumber(double value) {
  if (value == std::trunc(value) && value < kInt64Bound && value >= -kInt64Bound)
    return JV(static_cast<std::int64_t>(value));
  return JV(value);
}

ToolParameterDescriptor parameterFromJSON(const JV& json, const QString& path) {
  const auto& object = requireObject(json, path);
  ToolParameterDescriptor p;
  p.name =
      text(required(object, QStringLiteral("name"), path), joinPath(path, QStringLiteral("name")));
  p.key =
      text(required(object, QStringLiteral("key"), path), joinPath(path, QStringLiteral("key")));
  p.acceptedKeys = optional<QStringList>(object, QStringLiteral("acceptedKeys"), path, texts);
  p.description = text(required(object, QStringLiteral("description"), path),
                       joinPath(path, QStringLiteral("description")));
  p.required = boolean(required(object, QStringLiteral("required"), path),
                       joinPath(path, QStringLiteral("required")));
  p.schema = ToolSchemaDescriptor::fromJSON(required(object, QStringLiteral("schema"), path),
                                            joinPath(path, QStringLiteral("schema")));
  if (const JV* transport = present(object, QStringLiteral("transport"))) {
    const QString transportPath = joinPath(path, QStringLiteral("transport"));
    const auto& t = requireObject(*transport, transportPath);
    p.transport = ToolTransportDescriptor{text(required(t, QStringLiteral("array"), transportPath),
                                               joinPath(transportPath, QStringLiteral("array")))};
  }
  return p;
}

ToolDefinition definitionFromJSON(const JV& json, const QString& path) {
  const auto& object = requireObject(json, path);
  const auto field = [&](const char* key) {
    const QString name = QString::fromLatin1(key);
    return text(required(object, name, path), joinPath(path, name));
  };
  ToolDefinition d;
  d.commandName = field("commandName");
  d.toolName = field("toolName");
  d.title = field("title");
  d.description = field("description");
  d.annotations = ToolAnnotations::fromJSON(required(object, QStringLiteral("annotations"), path),
                                            joinPath(path, QStringLiteral("annotations")));
  d.inputSchemaConstraints =
      optional<JV::Object>(object, QStringLiteral("inputSchemaConstraints"), path,
                           [](const JV& v, const QString& p) { return requireObject(v, p); });
  const QString parametersPath = joinPath(path, QStringLiteral("parameters"));
  const auto& parameters =
      array(required(object, QStringLiteral("parameters"), path), parametersPath);
  for (std::size_t i = 0; i < parameters.size(); ++i)
    d.parameters.push_back(
        parameterFromJSON(parameters[i], parametersPath + QStringLiteral("[%1]").arg(i)));
  return d;
}

} // namespace

ToolSchemaDescriptor::~ToolSchemaDescriptor() {
  ToolSchemaPointer next = std::move(items);
  // Walk down while this chain is the only owner; a shared level is left to its owners.
  while (next && next.use_count() == 1) {
    ToolSchemaPointer below = std::move(next->items);
    next = std::move(below);
  }
}

ToolSchemaPointer ToolSchemaDescriptor::fromJSON(const JV& json, const QString& path) {
  const auto& object = requireObject(json, path);
  auto s = std::make_shared<ToolSchemaDescriptor>();
  const auto key = [&](const char* k) { return QString::fromLatin1(k); };
  s->type = optional<QString>(object, key("type"), path, text);
  s->format = optional<QString>(object, key("format"), path, text);
  s->enumeration = optional<QStringList>(object, key("enum"), path, texts);
  s->minimum = optional<double>(object, key("minimum"), path, number);
  s->maximum = optional<double>(object, key("maximum"), path, number);
  s->maxItems = optional<std::int64_t>(object, key("maxItems"), path, wholeNumber);
  s->minItems = optional<std::int64_t>(object, key("minItems"), path, wholeNumber);
  s->minLength = optional<std::int64_t>(object, key("minLength"), path, wholeNumber);
  s->maxLength = optional<std::int64_t>(object, key("maxLength"), path, wholeNumber);
  s->minProperties = optional<std::int64_t>(object, key("minProperties"), path, wholeNumber);
  s->pattern = optional<QString>(object, key("pattern"), path, text);
  if (const JV* d = present(object, key("default"))) s->defaultValue = *d;
  s->examples = optional<JV::Array>(object, key("examples"), path, array);
  if (const JV* items = present(object, key("items")))
    s->items = fromJSON(*items, joinPath(path, key("items")));
  if (const JV* oneOf = present(object, key("oneOf"))) {
    const QString p = joinPath(path, key("oneOf"));
    std::vector<ToolSchemaPointer> alternatives;
    const auto& list = array(*oneOf, p);
    for (std::size_t i = 0; i < list.size(); ++i)
      alternatives.push_back(fromJSON(list[i], p + QStringLiteral("[%1]").arg(i)));
    s->oneOf = std::move(alternatives);
  }
  if (const JV* properties = present(object, key("properties"))) {
    const QString p = joinPath(path, key("properties"));
    std::map<QString, ToolSchemaPointer> map;
    for (const auto& [name, value] : requireObject(*properties, p))
      map.emplace(name, fromJSON(value, joinPath(p, name)));
    s->properties = std::move(map);
  }
  s->additionalProperties = optional<bool>(object, key("additionalProperties"), path, boolean);
  s->required = optional<QStringList>(object, key("required"), path, texts);
  return s;
}

JV::Object ToolSchemaDescriptor::jsonSchema(const std::optional<QString>& description) const {
  JV::Object out;
  if (type && !type->isEmpty()) out.emplace(QStringLiteral("type"), *type);
  if (description && !description->isEmpty())
    out.emplace(QStringLiteral("description"), *description);
  if (format && !format->isEmpty()) out.emplace(QStringLiteral("format"), *format);
  if (enumeration && !enumeration->isEmpty())
    out.emplace(QStringLiteral("enum"), textArray(*enumeration));
  if (minimum) out.emplace(QStringLiteral("minimum"), schemaNumber(*minimum));
  if (maximum) out.emplace(QStringLiteral("maximum"), schemaNumber(*maximum));
  const std::pair<const char*, const std::optional<std::int64_t>*> counts[] = {
      {"maxItems", &maxItems},
      {"minItems", &minItems},
      {"minLength", &minLength},
      {"maxLength", &maxLength},
      {"minProperties", &minProperties}};
  for (const auto& [name, value] : counts)
    if (*value) out.emplace(QString::fromLatin1(name), JV(**value));
  if (pattern) out.emplace(QStringLiteral("pattern"), *pattern);
  if (defaultValue) out.emplace(QStringLiteral("default"), *defaultValue);
  if (examples) out.emplace(QStringLiteral("examples"), JV(*examples));
  if (type && *type == QLatin1String("array") && items)
    out.emplace(QStringLiteral("items"), JV(items->jsonSchema(std::nullopt)));
  if (properties && !properties->empty()) {
    JV::Object rendered;
    for (const auto& [name, schema] : *properties)
      rendered.emplace(name, JV(schema->jsonSchema(std::nullopt)));
    out.emplace(QStringLiteral("properties"), JV(std::move(rendered)));
  }
  if (additionalProperties)
    out.emplace(QStringLiteral("additionalProperties"), *additionalProperties);
  if (required && !required->isEmpty())
    out.emplace(QStringLiteral("required"), textArray(*required));
  if (oneOf && !oneOf->empty()) {
    JV::Array alternatives;
    for (const auto& schema : *oneOf) alternatives.emplace_back(schema->jsonSchema(std::nullopt));
    out.emplace(QStringLiteral("oneOf"), JV(std::move(alternatives)));
  }
  return out;
}

ToolAnnotations ToolAnnotations::fromJSON(const JV& json, const QString& path) {
  const auto& object = requireObject(json, path);
  ToolAnnotations a;
  a.readOnlyHint = optional<bool>(object, QStringLiteral("readOnlyHint"), path, boolean);
  a.destructiveHint = optional<bool>(object, QStringLiteral("destructiveHint"), path, boolean);
  a.idempotentHint = optional<bool>(object, QStringLiteral("idempotentHint"), path, boolean);
  a.openWorldHint = optional<bool>(object, QStringLiteral("openWorldHint"), path, boolean);
  return a;
}

JV ToolAnnotations::jsonValue() const {
  JV::Object out;
  if (readOnlyHint) out.emplace(QStringLiteral("readOnlyHint"), *readOnlyHint);
  if (destructiveHint) out.emplace(QStringLiteral("destructiveHint"), *destructiveHint);
  if (idempotentHint) out.emplace(QStringLiteral("idempotentHint"), *idempotentHint);
  if (openWorldHint) out.emplace(QStringLiteral("openWorldHint"), *openWorldHint);
  return JV(std::move(out));
}

JV ToolDefinition::toolsListEntry() const {
  JV::Object properties;
  JV::Array requiredKeys;
  for (const auto& p : parameters)
    if (p.required) requiredKeys.emplace_back(p.key);
  for (const auto& p : parameters)
    properties.insert_or_assign(p.key, JV(p.schema->jsonSchema(p.description)));
  JV::Object input{{QStringLiteral("type"), JV(QStringLiteral("object"))},
                   {QStringLiteral("properties"), JV(std::move(properties))}};
  if (inputSchemaConstraints)
    for (const auto& [key, value] : *inputSchemaConstraints) input.insert_or_assign(key, value);
  if (!requiredKeys.empty())
    input.insert_or_assign(QStringLiteral("required"), JV(std::move(requiredKeys)));
  return JV(JV::Object{{QStringLiteral("name"), JV(toolName)},
                       {QStringLiteral("title"), JV(title)},
                       {QStringLiteral("description"), JV(description)},
                       {QStringLiteral("inputSchema"), JV(std::move(input))},
                       {QStringLiteral("annotations"), annotations.jsonValue()}});
}

ToolMetadataDocument ToolMetadataDocument::decode(const QByteArray& utf8) {
  const JV json = JV::decode(utf8);
  const auto& object = requireObject(json, {});
  const auto& tools = array(required(object, QStringLiteral("tools"), {}), QStringLiteral("tools"));
  ToolMetadataDocument document;
  for (std::size_t i = 0; i < tools.size(); ++i)
    document.tools.push_back(definitionFromJSON(tools[i], QStringLiteral("tools[%1]").arg(i)));
  return document;
}

} // namespace zentact::automation

#include "ToolArgumentSerializer.h"

namespace zentact::automation {

namespace {

using JV = AutomationMachineJSONValue;

QString normalised(const QString& key) {
  QString out = key.toLower();
  out.remove(u' ');
  out.remove(u'_');
  out.remove(u'-');
  return out;
}

} // namespace

AutomationMachineArguments ToolArgumentSerializer::serializeArguments(
    const ToolDefinition& tool, const AutomationMachineArguments& arguments) const {
  // The first spelling (in key order) that normalises alike wins.
  std::map<QString, const JV*> byNormalisedKey;
  for (const auto& [key, value] : arguments) byNormalisedKey.emplace(normalised(key), &value);
  const auto exact = [&](const QString& key) -> const JV* { return member(arguments, key); };
  const auto loose = [&](const QString& key) -> const JV* {
    const auto it = byNormalisedKey.find(normalised(key));
    return it == byNormalisedKey.end() ? nullptr : it->second;
  };

  AutomationMachineArguments result;
  for (const auto& parameter : tool.parameters) {
    const JV* found = exact(parameter.key);
    if (!found) found = exact(parameter.name);
    if (!found) found = loose(parameter.key);
    if (!found) found = loose(parameter.name);
    const QStringList aliases = parameter.acceptedKeys.value_or(QStringList());
    for (const auto& alias : aliases)
      if (!found) found = exact(alias);
    for (const auto& alias : aliases)
      if (!found) found = loose(alias);
    if (!found) continue;

    JV value = *found;
    if (parameter.transport && parameter.transport->array == QLatin1String("csv")) {
      if (const auto* items = found->arrayIfAny()) {
        QStringList texts;
        for (const auto& item : *items)
          if (const QString* text = item.stringIfAny()) texts << *text;
        value = JV(texts.join(QStringLiteral(", ")));
      }
    }
    result.insert_or_assign(parameter.name, std::move(value));
  }
  return result;
}

} // namespace zentact::automation

#pragma once
// Maps the arguments of one MCP tool call onto the argument map of a machine request:
// found under a parameter's key, its name, its aliases or a spelling that differs only in
// case, spaces, underscores and hyphens; stored under the parameter's name; arrays of a
// "csv" parameter travel as their texts joined by ", ".
//
// Threads: stateless and pure; any thread.

#include "ZentactModel/automation/transport/ToolCatalog.h"

#include <optional>

namespace zentact::automation {

class ToolArgumentSerializer {
public:
  // Never fails: unclaimed arguments are dropped, missing ones stay absent, values are
  // not checked against the schema (the receiver of the request checks them).
  AutomationMachineArguments serializeArguments(const ToolDefinition& tool,
                                                const AutomationMachineArguments& arguments) const;
};

// Arguments for a machine request with an optional note for people.
class AutomationToolInvocation {
public:
  AutomationToolInvocation(AutomationMachineArguments arguments, std::optional<QString> advisory)
      : arguments_(std::move(arguments)), advisory_(std::move(advisory)) {}
  const AutomationMachineArguments& arguments() const { return arguments_; }
  const std::optional<QString>& advisory() const { return advisory_; }

private:
  AutomationMachineArguments arguments_;
  std::optional<QString> advisory_;
};

} // namespace zentact::automation

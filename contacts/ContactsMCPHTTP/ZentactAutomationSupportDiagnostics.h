#pragma once
// The one fact the support report gives about automation: whether an MCP client has
// reached the endpoint, and when the last accepted request came. It lives in the
// application group's defaults suite (the standard defaults when the suite cannot be
// opened), so every process of the group sees it.
//
// Threads: both calls come from the main thread (the endpoint's request-observed
// callback and the report); the defaults themselves are safe on any thread.

#include <QString>

namespace zentact {

class ZentactAutomationSupportDiagnostics {
public:
  ZentactAutomationSupportDiagnostics() = delete;

  // Stores the current time under "ClaudeMCPLastObservedRequestDate".
  static void recordRequestSeen();
  // "Yes (Last request: 2026-01-02T03:04:05Z)" in UTC, or "No" when no date is stored.
  static QString mcpSummary();
};

} // namespace zentact

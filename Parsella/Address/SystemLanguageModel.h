#pragma once
// SystemLanguageModel: the on-device language model that address resolution may ask
// first. This system has none: the installed model is unavailable unless an embedding
// program (or a test) installs another. A model answers one prompt per call, in a new
// session made from the instruction text with no tools and default generation options.
//
// Threads: install() and installed() from any thread (one lock); a model's members
// from any thread.

#include "basis/tasks/Task.h"

#include <QString>

#include <memory>

namespace zentact {

// How strictly the model filters what it is asked to transform.
enum class LanguageModelGuardrails { standard, permissiveContentTransformations };

class SystemLanguageModel {
public:
  virtual ~SystemLanguageModel() = default;
  virtual bool isAvailable() const = 0;
  // The reply text; throws what the model reports (basis::CancellationError when the
  // awaiting task is cancelled).
  virtual basis::Task<QString> respond(QString instructions, QString prompt,
                                       LanguageModelGuardrails guardrails) = 0;

  // The process's model; the unavailable one unless another was installed.
  static std::shared_ptr<SystemLanguageModel> installed();
  // None restores the unavailable model.
  static void install(std::shared_ptr<SystemLanguageModel> model);
};

} // namespace zentact

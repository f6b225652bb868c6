#include "Parsella/Address/SystemLanguageModel.h"

#include "basis/core/Error.h"

#include <mutex>

namespace zentact {

namespace {

class UnavailableLanguageModel final : public SystemLanguageModel {
public:
  bool isAvailable() const override { return false; }
  basis::Task<QString> respond(QString, QString, LanguageModelGuardrails) override {
    throw basis::Exception(
        QString::fromUtf8("No on-device language model is available on this system"));
    co_return QString();
  }
};

std::mutex& modelMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<SystemLanguageModel>& modelSlot() {
  static std::shared_ptr<SystemLanguageModel> slot = std::make_shared<UnavailableLanguageModel>();
  return slot;
}

} // namespace

std::shared_ptr<SystemLanguageModel> SystemLanguageModel::installed() {
  std::lock_guard lock(modelMutex());
  return modelSlot();
}

void SystemLanguageModel::install(std::shared_ptr<SystemLanguageModel> model) {
  std::lock_guard lock(modelMutex());
  modelSlot() = model ? std::move(model) : std::make_shared<UnavailableLanguageModel>();
}

} // namespace zentact

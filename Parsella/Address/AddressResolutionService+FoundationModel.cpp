// The on-device language model step: asks the model for the five address fields as a
// JSON object, within a time limit, and keeps the answer only when it is grounded in the
// user's text. Without a model (the usual case here) it yields nothing at once.

#include "Parsella/Address/AddressResolutionService.h"

#include "Parsella/Address/AddressText.h"

#include "basis/tasks/CheckedContinuation.h"
#include "basis/tasks/TaskHandle.h"

#include <stop_token>

namespace zentact {

using namespace address;

namespace {

using LogType = Logwell::LogType;
using Outcome = FoundationModelTimedResponse;

// The process-wide settings of the step, each read on its queue.
struct FoundationModelSettings {
  basis::DispatchQueue availabilityQueue = basis::DispatchQueue::concurrent(
      QStringLiteral("com.quarnel.AddressResolutionService.FoundationAvailability"));
  basis::DispatchQueue providerQueue = basis::DispatchQueue::concurrent(
      QStringLiteral("com.quarnel.AddressResolutionService.FoundationProvider"));
  AddressResolutionService::FoundationModelAvailabilityProvider availability;
  AddressResolutionService::FoundationModelResponseProvider response;
  double timeout = 8.0;
};

FoundationModelAvailabilityState defaultAvailability() {
  return SystemLanguageModel::installed()->isAvailable()
             ? FoundationModelAvailabilityState::ready
             : FoundationModelAvailabilityState::unavailable;
}

// A new session per resolution, with the shared service's guardrails.
basis::Task<QString> defaultModelCall(QString prompt, QString instructions) {
  const auto guardrails = AddressResolutionService::shared()->foundationModelGuardrails();
  const auto model = SystemLanguageModel::installed();
  co_return co_await model->respond(std::move(instructions), std::move(prompt), guardrails);
}

FoundationModelSettings& settings() {
  static FoundationModelSettings s = [] {
    FoundationModelSettings initial;
    initial.availability = defaultAvailability;
    initial.response = defaultModelCall;
    return initial;
  }();
  return s;
}

// One resolution's race between reply, failure, time-out and cancellation: the first
// outcome wins, later ones are dropped. One waiter at a time.
class FoundationModelResponseRace {
public:
  void resolve(const Outcome& outcome) {
    std::optional<basis::CheckedContinuation<Outcome>> waiter;
    {
      std::lock_guard lock(mutex_);
      if (outcome_) return;
      outcome_ = outcome;
      waiter.swap(continuation_);
    }
    if (waiter) waiter->resume(outcome);
  }

  void wait(basis::CheckedContinuation<Outcome> continuation) {
    std::optional<Outcome> ready;
    {
      std::lock_guard lock(mutex_);
      if (outcome_)
        ready = outcome_;
      else
        continuation_.emplace(std::move(continuation));
    }
    if (ready) continuation.resume(*ready);
  }

private:
  std::mutex mutex_;
  std::optional<Outcome> outcome_;
  std::optional<basis::CheckedContinuation<Outcome>> continuation_;
};

basis::Task<void> runModelCall(std::shared_ptr<FoundationModelResponseRace> race, QString prompt,
                               QString instructions) {
  const auto provider = AddressResolutionService::foundationModelResponseProvider();
  try {
    QString reply = co_await provider(std::move(prompt), std::move(instructions));
    race->resolve(Outcome{Outcome::Kind::response, std::move(reply)});
  } catch (const basis::CancellationError&) {
    race->resolve(Outcome{Outcome::Kind::cancelled, QString()});
  } catch (const basis::Exception& e) {
    race->resolve(Outcome{Outcome::Kind::failure, e.message()});
  } catch (const std::exception& e) {
    race->resolve(Outcome{Outcome::Kind::failure, QString::fromUtf8(e.what())});
  }
}

basis::Task<void> runTimeout(std::shared_ptr<FoundationModelResponseRace> race, double seconds) {
  try {
    co_await basis::sleepFor(seconds);
  } catch (const basis::CancellationError&) {
    co_return;
  }
  race->resolve(Outcome{Outcome::Kind::timedOut, QString()});
}

const QString& instructionText() {
  static const QString text = QString::fromUtf8(
      "You are an address recognizer and parser.\n"
      "\n"
      "You will always receive:\n"
      "- A free-form address string (which may be partial or complete)\n"
      "- An optional hint for the country (this hint may be correct, incorrect, or missing)\n"
      "\n"
      "Your task is to analyze the address string and return it as a structured address with "
      "these five fields:\n"
      "- STREET\n"
      "- CITY\n"
      "- STATE / PROVINCE / REGION\n"
      "- ZIP / POSTAL CODE\n"
      "- COUNTRY\n"
      "\n"
      "Mandatory Rules:\n"
      "1. You must always return all five fields in valid JSON.\n"
      "2. If a field cannot be determined with reasonable confidence, output null (not "
      "\"unknown\" or \"~unknown\").\n"
      "3. If a field is a best guess, prefix it with \"~\" (for example \"~Berlin\").\n"
      "4. Do not output \"~\" by itself. If you have no sensible guess at all, use null.\n"
      "5. You may use the country hint to improve accuracy but do not blindly trust it if it "
      "conflicts with the address.\n"
      "6. Output only the JSON object. Do NOT include Markdown code fences, explanations, or "
      "additional commentary.\n"
      "7. If the input is only a street line and does not include city, region, postal code, "
      "or country text, return null for those missing fields.\n"
      "\n"
      "The JSON object must have exactly these keys:\n"
      "{\n"
      "  \"street\": \"<string or null>\",\n"
      "  \"city\": \"<string or null>\",\n"
      "  \"state\": \"<string or null>\",\n"
      "  \"zip\": \"<string or null>\",\n"
      "  \"country\": \"<string or null>\"\n"
      "}");
  return text;
}

// Log texts, named outside the coroutines below.
struct ModelLines {
  QString skipped = QStringLiteral("FoundationModel resolver skipped: model unavailable");
  QString invoking = QStringLiteral("Invoking FoundationModel resolver for text='");
  QString threw = QStringLiteral("FoundationModel resolver threw error: ");
  QString timedOut =
      QStringLiteral("FoundationModel resolver timed out; continuing with the next resolver");
  QString nonJSON = QStringLiteral("FoundationModel resolver returned non-JSON response: ");
  QString empty = QStringLiteral("FoundationModel resolver returned empty payload");
  QString insufficient = QStringLiteral(
      "FoundationModel resolver returned insufficient components; deferring to next resolver");
  QString ungrounded = QStringLiteral(
      "FoundationModel resolver returned ungrounded street-only "
      "details; deferring to next resolver");
  QString produced = QStringLiteral("FoundationModel resolver produced components: ");
  QString producedNormalized =
      QStringLiteral("FoundationModel resolver produced components after normalization: ");
  QString quote = QStringLiteral("'");
};

const ModelLines& lines() {
  static const ModelLines l;
  return l;
}

} // namespace

AddressResolutionService::FoundationModelAvailabilityProvider
AddressResolutionService::foundationModelAvailabilityProvider() {
  auto& s = settings();
  return s.availabilityQueue.sync([&s] { return s.availability; });
}

void AddressResolutionService::setFoundationModelAvailabilityProvider(
    FoundationModelAvailabilityProvider provider) {
  auto& s = settings();
  s.availabilityQueue.syncBarrier([&] { s.availability = std::move(provider); });
}

AddressResolutionService::FoundationModelResponseProvider
AddressResolutionService::foundationModelResponseProvider() {
  auto& s = settings();
  return s.providerQueue.sync([&s] { return s.response; });
}

void AddressResolutionService::setFoundationModelResponseProvider(
    FoundationModelResponseProvider provider) {
  auto& s = settings();
  s.providerQueue.syncBarrier([&] { s.response = std::move(provider); });
}

double AddressResolutionService::foundationModelResponseTimeout() {
  auto& s = settings();
  return s.providerQueue.sync([&s] { return s.timeout; });
}

void AddressResolutionService::setFoundationModelResponseTimeout(double seconds) {
  auto& s = settings();
  s.providerQueue.syncBarrier([&] { s.timeout = seconds; });
}

void AddressResolutionService::resetFoundationModelSettings() {
  setFoundationModelAvailabilityProvider(defaultAvailability);
  setFoundationModelResponseProvider(defaultModelCall);
  setFoundationModelResponseTimeout(8.0);
}

const QString& AddressResolutionService::foundationModelInstructions() {
  return instructionText();
}

QString AddressResolutionService::foundationModelPrompt(
    const QString& text, const std::optional<QString>& countryCodeHint,
    const std::optional<basis::Locale>& locale) {
  QString prompt = QStringLiteral("Address: ") + text + QLatin1Char('\n');
  prompt += QStringLiteral("Country Hint: ") +
            (isAbsentOrEmpty(countryCodeHint) ? QStringLiteral("null") : *countryCodeHint) +
            QLatin1Char('\n');
  if (locale && !locale->identifier().isEmpty())
    prompt += QStringLiteral("Locale Context: ") + locale->identifier() + QLatin1Char('\n');
  prompt += QStringLiteral("Return the JSON object now.");
  return prompt;
}

basis::Task<FoundationModelTimedResponse> AddressResolutionService::timedFoundationModelResponse(
    QString prompt, QString instructions, double timeout) {
  auto race = std::make_shared<FoundationModelResponseRace>();
  const basis::TaskHandle<void> model =
      basis::detach(runModelCall(race, std::move(prompt), std::move(instructions)));
  const basis::TaskHandle<void> timer = basis::detach(runTimeout(race, timeout));
  const std::stop_token token = co_await basis::currentStopToken();
  Outcome outcome;
  {
    auto onCancel = [race, model, timer] {
      model.cancel();
      timer.cancel();
      race->resolve(Outcome{Outcome::Kind::cancelled, QString()});
    };
    std::stop_callback handler(token, std::move(onCancel));
    auto wait = [race](basis::CheckedContinuation<Outcome> c) { race->wait(std::move(c)); };
    outcome = co_await basis::withCheckedContinuation<Outcome>(std::move(wait));
  }
  model.cancel();
  timer.cancel();
  co_return outcome;
}

basis::Task<std::optional<AddressComponents>> AddressResolutionService::resolveUsingFoundationModel(
    QString text, std::optional<QString> keyHint, std::optional<QString> countryCodeHint,
    std::optional<basis::Locale> locale) {
  const ModelLines& l = lines();
  if (co_await basis::isCancelled()) co_return std::nullopt;
  const auto availability = foundationModelAvailabilityProvider();
  if (availability() == FoundationModelAvailabilityState::unavailable) {
    logAsync(l.skipped, LogType::lowLevel);
    co_return std::nullopt;
  }
  QString instructions = instructionText();
  QString prompt = foundationModelPrompt(text, countryCodeHint, locale);
  logAsync(l.invoking + truncatedLogValue(text, 160) + l.quote, LogType::detailed);
  const double timeout = foundationModelResponseTimeout();
  const Outcome outcome =
      co_await timedFoundationModelResponse(std::move(prompt), std::move(instructions), timeout);
  switch (outcome.kind) {
    case Outcome::Kind::failure:
      logAsync(l.threw + outcome.text, LogType::error);
      co_return std::nullopt;
    case Outcome::Kind::cancelled:
      co_return std::nullopt;
    case Outcome::Kind::timedOut:
      logAsync(l.timedOut, LogType::warn);
      co_return std::nullopt;
    case Outcome::Kind::response:
      break;
  }
  if (co_await basis::isCancelled()) co_return std::nullopt;

  const auto objectText = extractedJSONObjectText(outcome.text);
  if (!objectText) {
    logAsync(l.nonJSON + truncatedLogValue(outcome.text, 160), LogType::warn);
    co_return std::nullopt;
  }
  FoundationModelAddressPayload payload;
  try {
    payload = decodeFoundationModelPayload(objectText->toUtf8());
  } catch (const basis::Exception& e) {
    logAsync(l.threw + e.message(), LogType::error);
    co_return std::nullopt;
  }
  const AddressComponents components = componentsDictionary(payload);
  if (components.isEmpty()) {
    logAsync(l.empty, LogType::lowLevel);
    co_return std::nullopt;
  }
  if (!components.contains(CONTACT_ADDRESS_STREET)) {
    if (shouldDeferFoundationModelComponents(components, text, keyHint)) {
      logAsync(l.insufficient, LogType::lowLevel);
      co_return std::nullopt;
    }
    logAsync(l.produced + summarizeComponents(components), LogType::info);
    co_return components;
  }
  AddressComponents first = normalizedComponents(text, components, keyHint, countryCodeHint,
                                                 std::nullopt, true, QStringList());
  const AddressComponents second =
      normalizedComponents(text, components, keyHint, countryCodeHint,
                           components.value(CONTACT_ADDRESS_STREET), false, QStringList());
  if (shouldDeferFoundationModelComponents(first, text, keyHint)) {
    logAsync(l.ungrounded, LogType::lowLevel);
    co_return std::nullopt;
  }
  const auto secondStreet = value(second, CONTACT_ADDRESS_STREET);
  const QString s2 = secondStreet ? trimmed(*secondStreet) : QString();
  if (!s2.isEmpty()) {
    std::optional<QString> s1;
    if (const auto firstStreet = value(first, CONTACT_ADDRESS_STREET)) s1 = trimmed(*firstStreet);
    const bool differs = !s1 || *s1 != s2;
    if (!(differs && equalIgnoringCase(s2, trimmed(text))))
      first.insert(CONTACT_ADDRESS_STREET, s2);
  }
  logAsync(l.producedNormalized + summarizeComponents(first), LogType::info);
  co_return first;
}

} // namespace zentact

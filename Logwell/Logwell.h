#pragma once
// Logwell: a library's logging handler, a callback plus the set of levels that reach it.
//
// A library that logs keeps one Logwell as a settable member of the class that logs,
// starting from printing() or ignoring(); the owner of the library replaces it with a
// handler whose callback forwards into the application's log.
//
// Threads: a Logwell is a value; logging through one needs no lock, and any thread may
// log. The callback runs synchronously on the logging thread, once per message that
// passes, so it must itself be safe to call concurrently. enableLogType() and
// disableLogType() change this value like any other write to it: not while another
// thread logs through the same value.
// Ownership: copies share the callback (and whatever it captured).

#include "Logwell/LogMessage.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

namespace zentact {

class Logwell {
public:
  // The levels. They are only told apart, never ranked: enabling error does not
  // enable warn.
  enum class LogType : std::uint8_t { debug, lowLevel, verbose, detailed, info, warn, error };

  // A set of levels.
  class LogTypes {
  public:
    constexpr LogTypes() = default;
    constexpr LogTypes(std::initializer_list<LogType> types) {
      for (LogType type : types) insert(type);
    }
    static constexpr LogTypes all() {
      return {LogType::debug, LogType::lowLevel, LogType::verbose, LogType::detailed,
              LogType::info,  LogType::warn,     LogType::error};
    }
    constexpr bool contains(LogType type) const { return (bits_ & bit(type)) != 0; }
    constexpr void insert(LogType type) { bits_ |= bit(type); }
    constexpr void erase(LogType type) { bits_ &= static_cast<std::uint8_t>(~bit(type)); }
    constexpr bool isEmpty() const { return bits_ == 0; }
    constexpr bool operator==(const LogTypes&) const = default;

  private:
    static constexpr std::uint8_t bit(LogType type) {
      return static_cast<std::uint8_t>(1u << static_cast<unsigned>(type));
    }
    std::uint8_t bits_ = 0;
  };

  using Callback = std::function<void(const QString& message, LogType type)>;

  explicit Logwell(Callback callback, LogTypes enabledLogTypes = LogTypes::all());

  // Writes each message as one line to standard output.
  static Logwell printing(LogTypes enabledLogTypes = LogTypes::all());
  // Drops every message unevaluated.
  static Logwell ignoring();

  LogTypes enabledLogTypes() const { return enabled_; }
  bool isLogTypeEnabled(LogType type) const { return enabled_.contains(type); }

  // Evaluates the message once and hands it to the callback when `type` is enabled;
  // otherwise returns without evaluating it.
  template <LogMessage M>
  void log(M&& message, LogType type) const {
    if (!enabled_.contains(type)) return;
    (*callback_)(buildLogMessage(std::forward<M>(message)), type);
  }

  template <LogMessage M>
  void debugLog(M&& m) const {
    log(std::forward<M>(m), LogType::debug);
  }
  template <LogMessage M>
  void lowLevelLog(M&& m) const {
    log(std::forward<M>(m), LogType::lowLevel);
  }
  template <LogMessage M>
  void verboseLog(M&& m) const {
    log(std::forward<M>(m), LogType::verbose);
  }
  template <LogMessage M>
  void detailedLog(M&& m) const {
    log(std::forward<M>(m), LogType::detailed);
  }
  template <LogMessage M>
  void infoLog(M&& m) const {
    log(std::forward<M>(m), LogType::info);
  }
  template <LogMessage M>
  void warnLog(M&& m) const {
    log(std::forward<M>(m), LogType::warn);
  }
  template <LogMessage M>
  void errorLog(M&& m) const {
    log(std::forward<M>(m), LogType::error);
  }

  // Add a level to, or remove it from, this handler's set.
  void enableLogType(LogType type) { enabled_.insert(type); }
  void disableLogType(LogType type) { enabled_.erase(type); }

private:
  std::shared_ptr<const Callback> callback_;
  LogTypes enabled_;
};

} // namespace zentact

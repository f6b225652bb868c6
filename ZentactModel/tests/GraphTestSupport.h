#pragma once
// Helpers of the Microsoft Graph record tests: JSON compared as parsed JSON, with the
// order of members not significant.

#include "basis/time/Clock.h"
#include "basis/values/Json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace zentact::testing {

// For decoding: members in their written order.
inline basis::Json ojson(const char* text) {
  return basis::parseJson(QByteArray(text));
}
// For comparing: members in any order.
inline nlohmann::json unordered(const basis::Json& value) {
  return nlohmann::json::parse(value.dump());
}
inline nlohmann::json json(const char* text) {
  return unordered(ojson(text));
}

template <typename R>
nlohmann::json encoded(const R& record) {
  return unordered(basis::parseJson(record.jsonData()));
}

// Installs a test clock for the life of the object.
class ScopedTestClock {
public:
  explicit ScopedTestClock(basis::Date start = basis::Date(700000000))
      : previous_(basis::Clock::currentShared()),
        clock_(std::make_shared<basis::TestClock>(start)) {
    basis::Clock::setCurrent(clock_);
  }
  ~ScopedTestClock() { basis::Clock::setCurrent(previous_); }
  basis::TestClock& clock() { return *clock_; }

private:
  std::shared_ptr<basis::Clock> previous_;
  std::shared_ptr<basis::TestClock> clock_;
};

} // namespace zentact::testing

#include "Logwell/Logwell.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using zentact::Logwell;
using LogType = Logwell::LogType;

namespace {

struct Capture {
  std::vector<std::pair<QString, LogType>> lines;
  Logwell handler(Logwell::LogTypes types = Logwell::LogTypes::all()) {
    return Logwell([this](const QString& text, LogType type) { lines.emplace_back(text, type); },
                   types);
  }
};

TEST(Logwell, EachPerLevelOperationDeliversItsOwnLevel) {
  Capture capture;
  const Logwell log = capture.handler();
  log.debugLog("d");
  log.lowLevelLog("l");
  log.verboseLog("v");
  log.detailedLog("t");
  log.infoLog("i");
  log.warnLog("w");
  log.errorLog("e");
  log.log([] { return QStringLiteral("chosen"); }, LogType::info);
  const std::vector<std::pair<QString, LogType>> expected = {
      {"d", LogType::debug},    {"l", LogType::lowLevel},  {"v", LogType::verbose},
      {"t", LogType::detailed}, {"i", LogType::info},      {"w", LogType::warn},
      {"e", LogType::error},    {"chosen", LogType::info},
  };
  EXPECT_EQ(capture.lines, expected);
}

TEST(Logwell, OnlyEnabledLevelsEvaluateAndDeliverTheirMessageOnce) {
  const struct {
    Logwell::LogTypes enabled;
    int expectedEvaluations; // of one debugLog and one warnLog
    const char* proves;
  } rows[] = {
      {Logwell::LogTypes(), 0, "an empty set never calls back nor evaluates"},
      {Logwell::LogTypes::all(), 2, "the default set passes every level"},
      {{LogType::error}, 0, "levels are not ranked: error does not enable warn"},
      {{LogType::warn}, 1, "warn alone"},
  };
  for (const auto& row : rows) {
    Capture capture;
    const Logwell log = capture.handler(row.enabled);
    int evaluations = 0;
    log.debugLog([&] {
      ++evaluations;
      return QStringLiteral("debug");
    });
    log.warnLog([&] {
      ++evaluations;
      return QStringLiteral("warn");
    });
    EXPECT_EQ(evaluations, row.expectedEvaluations) << row.proves;
    EXPECT_EQ(static_cast<int>(capture.lines.size()), row.expectedEvaluations) << row.proves;
  }
  Capture capture;
  EXPECT_EQ(capture.handler().enabledLogTypes(), Logwell::LogTypes::all());
  EXPECT_TRUE(capture.handler({LogType::verbose}).isLogTypeEnabled(LogType::verbose));
  EXPECT_FALSE(capture.handler({LogType::verbose}).isLogTypeEnabled(LogType::debug));
}

TEST(Logwell, CopiesShareTheCallbackAndEnablingChangesOnlyThatValue) {
  Capture capture;
  Logwell original = capture.handler({LogType::error});
  Logwell copy = original;
  copy.enableLogType(LogType::debug);
  original.debugLog("not enabled here");
  copy.debugLog("enabled in the copy");
  copy.disableLogType(LogType::error);
  copy.errorLog("disabled in the copy");
  original.errorLog("still enabled here");
  ASSERT_EQ(capture.lines.size(), 2u);
  EXPECT_EQ(capture.lines[0].first, "enabled in the copy");
  EXPECT_EQ(capture.lines[1].first, "still enabled here");
}

TEST(Logwell, IgnoringHandlerEvaluatesNothing) {
  int evaluations = 0;
  Logwell::ignoring().errorLog([&] {
    ++evaluations;
    return QString();
  });
  EXPECT_EQ(evaluations, 0);
}

} // namespace

#include "ZentactModel/automation/transport/AutomationScriptRecord.h"

#include "basis/dispatch/TestLoop.h"

#include <gtest/gtest.h>

using namespace zentact::automation;
using Descriptor = AutomationScriptDescriptor;
using Value = AutomationScriptValue;

namespace {

const std::vector<Descriptor>& usrf(const Descriptor& record) {
  return record.fields.at(kUserRecordFieldsKeyword).items;
}

Descriptor convert(const Value& value) {
  return usrf(AutomationScriptRecord(Value::Dictionary{{QStringLiteral("v"), value}})
                  .scriptingRecordDescriptor())
      .at(1);
}

} // namespace

TEST(AutomationScriptRecord, FieldsAreSortedByCodeUnits) {
  const AutomationScriptRecord record({{QStringLiteral("b"), Value(basis::Value(2))},
                                       {QStringLiteral("a"), Value(basis::Value(1))},
                                       {QStringLiteral("C"), Value(basis::Value(3))}});
  const Descriptor descriptor = record.scriptingRecordDescriptor();
  const auto& list = usrf(descriptor);
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list[0].text, QStringLiteral("C"));
  EXPECT_EQ(list[1].integer, 3);
  EXPECT_EQ(list[2].text, QStringLiteral("a"));
  EXPECT_EQ(list[4].text, QStringLiteral("b"));
  EXPECT_TRUE(
      usrf(AutomationScriptRecord(Value::Dictionary{}).scriptingRecordDescriptor()).empty());
}

TEST(AutomationScriptRecord, ValueConversions) {
  EXPECT_EQ(convert(Value(basis::Value(3000000000LL))).integer, 2147483647);
  EXPECT_EQ(convert(Value(basis::Value(-3000000000LL))).integer, -2147483647 - 1);
  EXPECT_EQ(convert(Value(basis::Value(18446744073709551615ULL))).integer, 2147483647);
  EXPECT_EQ(convert(Value(basis::Value(true))).type, Descriptor::Type::Boolean);
  EXPECT_EQ(convert(Value(basis::Value(2.5))).number, 2.5);
  const Descriptor missing = convert(Value());
  EXPECT_EQ(missing.type, Descriptor::Type::TypeCode);
  EXPECT_EQ(missing.code, kMissingValueTypeCode);
  EXPECT_EQ(convert(Value(QUrl(QStringLiteral("https://example.org/a b")))).text,
            QStringLiteral("https://example.org/a%20b"));
  const Descriptor file = convert(Value(QUrl::fromLocalFile(QStringLiteral("/tmp/x"))));
  EXPECT_EQ(file.type, Descriptor::Type::FileURL);
  EXPECT_EQ(file.text, QStringLiteral("/tmp/x"));
  // Lists keep null markers; dictionaries become nested records.
  const Descriptor nested = convert(Value(basis::Value(basis::Value::Array{
      basis::Value(),
      basis::Value(basis::Value::Dictionary{{QStringLiteral("k"), basis::Value(1)}})})));
  ASSERT_EQ(nested.items.size(), 2u);
  EXPECT_EQ(nested.items[0].code, kMissingValueTypeCode);
  EXPECT_EQ(usrf(nested.items[1]).at(0).text, QStringLiteral("k"));
}

TEST(AutomationScriptRecord, DescriptorRecordsHandOutCopies) {
  const auto record = AutomationScriptRecord::scriptingRecord(
      AutomationScriptRecord({{QStringLiteral("a"), Value(basis::Value(1))}})
          .scriptingRecordDescriptor());
  Descriptor copy = record->scriptingAnyDescriptor();
  copy.fields.clear();
  EXPECT_EQ(usrf(record->scriptingRecordDescriptor()).size(), 2u);
}

namespace {

class FakeCommand : public SuspendedAutomationScriptCommand {
public:
  bool wellFormed = true;
  int evaluated = 0, defaults = 0, suspended = 0, resumed = 0;
  Result resumedWith;

protected:
  void evaluateArguments() override { ++evaluated; }
  bool isWellFormed() const override { return wellFormed; }
  Result performDefaultImplementation() override {
    ++defaults;
    performSuspendedExecution([](auto complete) { complete(Value(basis::Value(7))); });
    return std::nullopt;
  }
  void suspendExecution() override { ++suspended; }
  void resumeExecution(Result result) override {
    ++resumed;
    resumedWith = std::move(result);
  }
};

} // namespace

TEST(SuspendedAutomationScriptCommand, RunsSuspendedAndResumesOnce) {
  basis::TestLoop loop;
  FakeCommand command;
  EXPECT_FALSE(command.executeCommand());
  EXPECT_EQ(command.suspended, 1);
  EXPECT_EQ(command.resumed, 0); // returns before the operation runs
  loop.drain();
  EXPECT_EQ(command.resumed, 1);
  ASSERT_TRUE(command.resumedWith);
  EXPECT_EQ(command.resumedWith->descriptor()->integer, 7);

  FakeCommand malformed;
  malformed.wellFormed = false;
  EXPECT_FALSE(malformed.executeCommand());
  EXPECT_EQ(malformed.evaluated, 1);
  EXPECT_EQ(malformed.defaults, 0);
}

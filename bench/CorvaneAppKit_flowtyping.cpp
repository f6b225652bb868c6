// Typing into a wrapped text field: one character inserted through the field editor, and
// the layout that follows during the keystroke. Inside a flow row of 20 fields the field
// hands its invalidation to the row, which lays itself out at once (re-measuring the
// fields, re-breaking the lines, moving the frames); the baseline is the same field
// alone in a plain container, where only the field's own size is invalidated and the
// container laid out.

#include "CorvaneAppKit/Collections/CQFlowLayoutView.h"
#include "CorvaneAppKit/TextFields/CQTextField.h"

#include "ui/testing/Scene.h"
#include "ui/text/TextView.h"
#include "ui/window/Window.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace zentact;

namespace {

constexpr int kFields = 20;
constexpr int kTypedField = 7;
const QRectF kWindowFrame(100, 100, 480, 400);

std::shared_ptr<CQTextField> wrappedField(const QString& text) {
  auto field = std::make_shared<CQTextField>(QRectF(0, 0, 120, 22));
  field->setStringValue(text);
  field->cell()->setWraps(true);
  field->cell()->setUsesSingleLineMode(false);
  field->setMaximumNumberOfLines(0);
  field->preferredMinLayoutWidth = 60;
  return field;
}

// Starts editing the field and puts the caret at the end of its text.
ui::TextView* beginTyping(CQTextField& field) {
  field.beginEditing(false, false, true);
  ui::TextView* editor = field.activeFieldEditor();
  if (editor) editor->setSelectedRange({editor->string().size(), 0});
  return editor;
}

void typeKeystrokes(benchmark::State& state, ui::View& root, ui::TextView* editor) {
  if (!editor) {
    state.SkipWithError("the field did not begin editing");
    return;
  }
  qsizetype typed = 0;
  for (auto _ : state) {
    // A long text would wrap onto ever more lines; start over every 200 characters.
    if (++typed % 200 == 0) editor->setString(QStringLiteral("Street"));
    editor->insertText(QStringLiteral("x"));
    root.layoutSubtreeIfNeeded();
  }
}

void BM_TypingInFlowRow(benchmark::State& state) {
  ui::testing::Scene scene;
  ui::Window window(kWindowFrame, ui::Window::kTitled);
  auto row = std::make_shared<CQFlowLayoutView>(QRectF(10, 10, 460, 380));
  row->setItemSpacing(6);
  row->setLineSpacing(4);
  window.contentView()->addSubview(row);
  std::shared_ptr<CQTextField> typed;
  for (int i = 0; i < kFields; ++i) {
    auto field = wrappedField(QStringLiteral("Field %1 with a few words").arg(i));
    if (i == kTypedField) typed = field;
    row->addArrangedSubview(field);
  }
  window.contentView()->layoutSubtreeIfNeeded();
  const std::uint64_t before = row->layoutGeneration();
  typeKeystrokes(state, *window.contentView(), beginTyping(*typed));
  state.counters["row invalidations"] = static_cast<double>(row->layoutGeneration() - before);
  state.SetLabel("20 fields in a flow row");
}
BENCHMARK(BM_TypingInFlowRow)->Unit(benchmark::kMicrosecond);

void BM_TypingInPlainContainer(benchmark::State& state) {
  ui::testing::Scene scene;
  ui::Window window(kWindowFrame, ui::Window::kTitled);
  auto container = std::make_shared<ui::View>(QRectF(10, 10, 460, 380));
  window.contentView()->addSubview(container);
  auto field = wrappedField(QStringLiteral("Field 7 with a few words"));
  field->setFrame(QRectF(0, 0, 160, 40));
  container->addSubview(field);
  window.contentView()->layoutSubtreeIfNeeded();
  typeKeystrokes(state, *window.contentView(), beginTyping(*field));
  state.SetLabel("the field alone");
}
BENCHMARK(BM_TypingInPlainContainer)->Unit(benchmark::kMicrosecond);

} // namespace

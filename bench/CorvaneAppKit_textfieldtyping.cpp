// Typing into a wrapped CQTextField: one keystroke inserts a character through the field
// editor, the field asks for new wrapped layout and its window lays out, as the next
// frame would. Measured for a field alone in its window; the text is reset every 64
// keystrokes so the field stays a few lines tall.

#include "CorvaneAppKit/TextFields/CQTextField.h"

#include "ui/testing/Scene.h"
#include "ui/text/TextView.h"
#include "ui/window/Window.h"

#include <benchmark/benchmark.h>

using namespace zentact;

namespace {

constexpr int kResetEvery = 64;
const QString kStart = QStringLiteral("Ada Lovelace, Analytical Engine notes");

void typeInto(benchmark::State& state, ui::Window& window, CQTextField& field) {
  window.makeKeyAndOrderFront();
  field.beginEditing(false, false, true);
  ui::TextView* editor = field.currentEditor();
  if (!editor) {
    state.SkipWithError("the field did not get the field editor");
    return;
  }
  int typed = 0;
  for (auto _ : state) {
    if (++typed % kResetEvery == 0) {
      state.PauseTiming();
      editor->setString(kStart);
      editor->setSelectedRange({kStart.size(), 0});
      window.contentView()->layoutSubtreeIfNeeded();
      state.ResumeTiming();
    }
    editor->insertText(QStringLiteral("w"));
    window.contentView()->layoutSubtreeIfNeeded();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_TypingInAWrappedFieldAlone(benchmark::State& state) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(100, 100, 480, 400), ui::Window::kTitled);
  auto field = std::make_shared<CQTextField>(QRectF(10, 200, 220, 22));
  field->setStringValue(kStart);
  window.contentView()->addSubview(field);
  typeInto(state, window, *field);
}
BENCHMARK(BM_TypingInAWrappedFieldAlone)->Unit(benchmark::kMicrosecond);

} // namespace

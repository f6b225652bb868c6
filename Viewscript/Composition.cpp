#include "Viewscript/Composition.h"

#include <QFontDatabase>

namespace zentact {
namespace {

void putAll(ui::View& parent, const ViewList& views) {
  for (const auto& view : views) put(parent, view);
}

} // namespace

void build(ui::View& parent, const ContentBlock& content) {
  putAll(parent, content());
}

std::shared_ptr<ui::View> makeContainer(ui::View& parent, const ContentBlock& content) {
  auto view = add<ui::View>(parent);
  putAll(*view, content());
  return view;
}

std::shared_ptr<ui::StackView> verticalStack(ui::View& parent, double spacing,
                                             const ContentBlock& content) {
  return vStack(parent, [&](ui::StackView& stack) {
    stack.setSpacing(spacing);
    putAll(stack, content());
  });
}

std::shared_ptr<ui::StackView> horizontalStack(ui::View& parent, double spacing,
                                               const ContentBlock& content) {
  return hStack(parent, [&](ui::StackView& stack) {
    stack.setSpacing(spacing);
    putAll(stack, content());
  });
}

std::shared_ptr<ui::StackView> column(ui::View& parent, const ContentBlock& content) {
  return verticalStack(parent, 0, content);
}

std::shared_ptr<ui::StackView> row(ui::View& parent, const ContentBlock& content) {
  return horizontalStack(parent, 0, content);
}

std::shared_ptr<ui::StackView> section(ui::View& parent, const std::optional<QString>& title,
                                       const ContentBlock& content) {
  return vStack(parent, [&](ui::StackView& stack) {
    stack.setSpacing(8);
    if (title) {
      auto label = add<ui::TextField>(stack);
      label->setStringValue(*title);
      QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
      font.setPointSizeF(14);
      font.setBold(true);
      label->setFont(font);
      label->setEditable(false);
      label->setBordered(false);
    }
    putAll(stack, content());
  });
}

std::vector<std::pair<std::shared_ptr<ui::TextField>, std::shared_ptr<ui::View>>> formSection(
    ui::View& parent, const std::vector<FormRow>& rows) {
  std::vector<std::pair<std::shared_ptr<ui::TextField>, std::shared_ptr<ui::View>>> made;
  for (const auto& [text, field] : rows) {
    auto label = uTextField(parent, [&](ui::TextField& l) {
      l.setStringValue(text);
      l.setEditable(false);
      l.setBordered(false);
    });
    put(parent, field);
    made.emplace_back(label, field);
  }
  return made;
}

ViewGroup makeGroup(ui::View& parent, const ViewList& views) {
  putAll(parent, views);
  return ViewGroup{views};
}

ViewList addViews(ui::View& parent, const ViewList& views) {
  putAll(parent, views);
  return views;
}

} // namespace zentact

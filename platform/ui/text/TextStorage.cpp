#include "ui/text/TextStorage.h"

#include "ui/text/LayoutManager.h"

#include "basis/notify/NotificationCenter.h"

#include <algorithm>

namespace ui {

TextStorage::~TextStorage() {
  for (const auto& manager : managers_) manager->storage_ = nullptr;
}

void TextStorage::replaceCharacters(basis::TextRange range, const QString& text) {
  text_.replaceCharacters(range, text);
  edited(kEditedCharacters | kEditedAttributes, range, text.size() - range.length);
}

void TextStorage::replaceCharacters(basis::TextRange range, const basis::AttributedString& text) {
  text_.replaceCharacters(range, text);
  edited(kEditedCharacters | kEditedAttributes, range, text.length() - range.length);
}

void TextStorage::setAttributedString(const basis::AttributedString& text) {
  replaceCharacters(text_.fullRange(), text);
}

void TextStorage::setAttributes(const Attributes& attributes, basis::TextRange range) {
  text_.setAttributes(attributes, range);
  edited(kEditedAttributes, range, 0);
}

void TextStorage::addAttribute(const QString& name, const basis::Value& value,
                               basis::TextRange range) {
  text_.addAttribute(name, value, range);
  edited(kEditedAttributes, range, 0);
}

void TextStorage::removeAttribute(const QString& name, basis::TextRange range) {
  text_.removeAttribute(name, range);
  edited(kEditedAttributes, range, 0);
}

void TextStorage::endEditing() {
  if (batch_ == 0) return;
  if (--batch_ == 0 && editedMask_ != 0) processEditing();
}

void TextStorage::edited(unsigned mask, basis::TextRange range, qsizetype delta) {
  const basis::TextRange after{range.location, range.length + delta};
  if (editedMask_ == 0) {
    editedRange_ = after;
  } else {
    // Earlier edits' range, moved by this edit where it lies behind it, joined with it.
    qsizetype start = editedRange_.location;
    qsizetype end = editedRange_.end();
    if (end > range.location) end = std::max(range.location, end + delta);
    start = std::min(start, after.location);
    end = std::max(end, after.end());
    editedRange_ = {start, end - start};
  }
  editedMask_ |= mask;
  changeInLength_ += delta;
  if (batch_ == 0) processEditing();
}

void TextStorage::processEditing() {
  const basis::TextRange range = editedRange_;
  const qsizetype delta = changeInLength_;
  const unsigned mask = editedMask_;
  // Managers copied: one may remove itself while it is told.
  const auto managers = managers_;
  for (const auto& manager : managers) manager->textStorageEdited(mask, range, delta);
  basis::NotificationCenter::defaultCenter().post(kTextStorageDidProcessEditingNotification, this);
  editedMask_ = 0;
  editedRange_ = {};
  changeInLength_ = 0;
}

void TextStorage::addLayoutManager(std::shared_ptr<LayoutManager> manager) {
  if (!manager || manager->storage_ == this) return;
  if (manager->storage_) manager->storage_->removeLayoutManager(manager.get());
  manager->storage_ = this;
  manager->invalidateAll();
  managers_.push_back(std::move(manager));
}

void TextStorage::removeLayoutManager(LayoutManager* manager) {
  const auto it = std::find_if(managers_.begin(), managers_.end(),
                               [&](const auto& held) { return held.get() == manager; });
  if (it == managers_.end()) return;
  const std::shared_ptr<LayoutManager> keep = *it;
  managers_.erase(it);
  manager->storage_ = nullptr;
  manager->invalidateAll();
}

} // namespace ui

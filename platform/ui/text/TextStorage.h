#pragma once
// ui::TextStorage: the attributed text a text view edits and its layout managers lay
// out (basis::AttributedString underneath). Every change is an edit: between
// beginEditing and endEditing edits are gathered, and when the outermost batch ends
// (or at once outside a batch) processEditing tells each layout manager which range
// changed and by how much the length changed, then posts
// "NSTextStorageDidProcessEditingNotification" (the storage as sender).
//
// Ranges are UTF-16 ranges; one outside the text throws basis::Exception.
// Main thread only. The storage owns its layout managers (which own their containers),
// so whoever holds the storage holds the text system; a text view holds its storage.

#include "basis/values/AttributedString.h"

#include <memory>
#include <vector>

namespace ui {

class LayoutManager;

inline constexpr const char* kTextStorageDidProcessEditingNotification =
    "NSTextStorageDidProcessEditingNotification";

class TextStorage : public std::enable_shared_from_this<TextStorage> {
public:
  using Attributes = basis::AttributedString::Attributes;
  // What an edit changed.
  enum EditMask : unsigned { kEditedAttributes = 1, kEditedCharacters = 2 };

  TextStorage() = default;
  explicit TextStorage(basis::AttributedString text) : text_(std::move(text)) {}
  ~TextStorage();
  TextStorage(const TextStorage&) = delete;
  TextStorage& operator=(const TextStorage&) = delete;

  const basis::AttributedString& attributedString() const { return text_; }
  const QString& string() const { return text_.string(); }
  qsizetype length() const { return text_.length(); }

  void replaceCharacters(basis::TextRange range, const QString& text);
  void replaceCharacters(basis::TextRange range, const basis::AttributedString& text);
  void setAttributedString(const basis::AttributedString& text);
  void setAttributes(const Attributes& attributes, basis::TextRange range);
  void addAttribute(const QString& name, const basis::Value& value, basis::TextRange range);
  void removeAttribute(const QString& name, basis::TextRange range);

  void beginEditing() { ++batch_; }
  void endEditing();

  // The pending (or, while processEditing runs, the processed) edit.
  unsigned editedMask() const { return editedMask_; }
  basis::TextRange editedRange() const { return editedRange_; }
  qsizetype changeInLength() const { return changeInLength_; }

  void addLayoutManager(std::shared_ptr<LayoutManager> manager);
  void removeLayoutManager(LayoutManager* manager);
  const std::vector<std::shared_ptr<LayoutManager>>& layoutManagers() const { return managers_; }

private:
  // Records an edit of range (in the text before it) that changed the length by delta.
  void edited(unsigned mask, basis::TextRange range, qsizetype delta);
  void processEditing();

  basis::AttributedString text_;
  std::vector<std::shared_ptr<LayoutManager>> managers_;
  int batch_ = 0;
  unsigned editedMask_ = 0;
  // In the text after the edits.
  basis::TextRange editedRange_;
  qsizetype changeInLength_ = 0;
};

} // namespace ui

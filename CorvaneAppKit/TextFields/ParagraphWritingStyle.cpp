#include "CorvaneAppKit/TextFields/ParagraphWritingStyle.h"

#include "CorvaneAppKit/Labels/NSString+WritingDirection.h"

#include "Fundex/AttributedStrings/TextAttributes.h"
#include "ui/text/TextStorage.h"
#include "ui/text/TextView.h"

namespace zentact {

namespace {

using Attributes = basis::AttributedString::Attributes;

const QString kDirectionKey = QStringLiteral("baseWritingDirection");

// The paragraphs of a text: each ends after its separator (or at the end).
template <typename Visit>
void forEachParagraph(const QString& text, Visit visit) {
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype end = start;
    while (end < text.size() && text[end] != u'\n' && text[end] != u'\r' &&
           text[end] != QChar(0x2029))
      ++end;
    if (end < text.size()) {
      if (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ++end;
      ++end;
    }
    visit(basis::TextRange{start, end - start});
    start = end;
  }
}

} // namespace

void ParagraphWritingStyle::applyDirection(ui::WritingDirection direction, bool plainText,
                                           const Attributes& runAttributes, basis::TextRange range,
                                           basis::AttributedString& text) {
  Attributes attributes = runAttributes;
  const auto recorded = runAttributes.find(kSourceParagraphStyleAttribute);
  basis::Value source;
  if (recorded != runAttributes.end()) {
    source = *recorded;
  } else if (!plainText) {
    source = runAttributes.value(attributed::kParagraphStyleAttribute);
  }
  basis::Value::Dictionary style;
  if (source.isDictionary()) {
    style = source.toDictionary().value_or(basis::Value::Dictionary());
  } else if (plainText) {
    const basis::Value current = runAttributes.value(attributed::kParagraphStyleAttribute);
    if (current.isDictionary()) style = current.toDictionary().value_or(basis::Value::Dictionary());
    style.remove(kDirectionKey);
  }
  style.insert(kDirectionKey, basis::Value(static_cast<int>(direction)));
  attributes.insert(attributed::kParagraphStyleAttribute, basis::Value(style));
  attributes.insert(kSourceParagraphStyleAttribute, source);
  if (attributes != runAttributes) text.setAttributes(attributes, range);
}

basis::AttributedString ParagraphWritingStyle::removingAutomaticDirection(
    const basis::AttributedString& text) {
  basis::AttributedString copy = text;
  text.enumerateAttributes(
      text.fullRange(), [&](const Attributes& attributes, basis::TextRange range, bool&) {
        if (!attributes.contains(kSourceParagraphStyleAttribute)) return;
        copy.setAttributes(attributesRemovingAutomaticDirection(attributes), range);
      });
  return copy;
}

Attributes ParagraphWritingStyle::attributesRemovingAutomaticDirection(
    const Attributes& attributes) {
  const auto recorded = attributes.find(kSourceParagraphStyleAttribute);
  if (recorded == attributes.end()) return attributes;
  Attributes result = attributes;
  result.remove(kSourceParagraphStyleAttribute);
  if (recorded->isDictionary()) {
    result.insert(attributed::kParagraphStyleAttribute, *recorded);
  } else {
    result.remove(attributed::kParagraphStyleAttribute);
  }
  return result;
}

void ParagraphWritingStyle::applyAutomaticParagraphDirections(basis::AttributedString& text,
                                                              bool plainText) {
  const basis::AttributedString original = text;
  forEachParagraph(original.string(), [&](basis::TextRange paragraph) {
    const ui::WritingDirection direction =
        firstParagraphWritingDirection(original.string().mid(paragraph.location, paragraph.length));
    original.enumerateAttributes(paragraph,
                                 [&](const Attributes& attributes, basis::TextRange range, bool&) {
                                   applyDirection(direction, plainText, attributes, range, text);
                                 });
  });
}

void ParagraphWritingStyle::applyAutomaticDirection(ui::TextView& view, bool plainText) {
  ui::TextStorage* storage = view.textStorage();
  if (!storage || view.hasMarkedText()) return;
  basis::AttributedString text = storage->attributedString();
  applyAutomaticParagraphDirections(text, plainText);
  storage->beginEditing();
  text.enumerateAttributes(
      text.fullRange(), [&](const Attributes& attributes, basis::TextRange range, bool&) {
        if (storage->attributedString().attributes(range.location) != attributes)
          storage->setAttributes(attributes, range);
      });
  storage->endEditing();
  // New text at the caret continues the paragraph it is typed into.
  Attributes typing = view.typingAttributes();
  if (storage->length() > 0) {
    const qsizetype caret = view.selectedRange().location;
    const qsizetype index =
        std::clamp<qsizetype>(caret > 0 ? caret - 1 : 0, 0, storage->length() - 1);
    const Attributes here = storage->attributedString().attributes(index);
    for (const QString& key :
         {attributed::kParagraphStyleAttribute, kSourceParagraphStyleAttribute}) {
      if (here.contains(key))
        typing.insert(key, here.value(key));
      else
        typing.remove(key);
    }
  }
  if (typing != view.typingAttributes()) view.setTypingAttributes(typing);
}

} // namespace zentact

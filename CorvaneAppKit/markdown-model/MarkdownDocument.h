#pragma once
// The Markdown document model: a thin tree over cmark-gfm with the table, strikethrough
// and task-list extensions attached and smart punctuation off. Every node gives its
// kind, its ordered children, a few properties and a source range of 1-based lines and
// 1-based UTF-8 byte columns whose end is exclusive (the column after the last byte).
//
// Code spans: cmark-gfm reports only the span's content; the range given here is widened
// over the backtick runs on both sides, so it covers the whole construct as written.
//
// A Document owns its tree; Node values are handles into it, valid while the Document
// lives. Thread-safety: one Document per thread at a time; distinct documents may be
// parsed and read on distinct threads.

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

struct cmark_node;

namespace zentact::markdown {

enum class NodeKind {
  document,
  blockQuote,
  unorderedList,
  orderedList,
  listItem,
  codeBlock,
  htmlBlock,
  paragraph,
  heading,
  thematicBreak,
  table,
  tableRow,
  tableCell,
  text,
  softBreak,
  lineBreak,
  codeSpan,
  inlineHTML,
  emphasis,
  strong,
  strikethrough,
  link,
  image,
  other,
};

struct SourcePosition {
  int line = 0;   // 1-based
  int column = 0; // 1-based, in UTF-8 bytes of the line
};

struct SourceRange {
  SourcePosition start;
  SourcePosition end; // exclusive
};

class Document;

class Node {
public:
  Node() = default;

  bool isNull() const { return node_ == nullptr; }
  explicit operator bool() const { return node_ != nullptr; }
  NodeKind kind() const;

  Node firstChild() const;
  Node nextSibling() const;
  bool hasChildren() const;
  std::vector<Node> children() const;
  std::size_t childCount() const;

  std::optional<SourceRange> sourceRange() const;
  // Text of a text node, code of a code span or block, raw text of HTML; empty otherwise.
  QString literal() const;
  bool literalIsEmpty() const;
  int headingLevel() const;
  int listStart() const;
  // Destination of a link or image; none when it is empty.
  std::optional<QString> destination() const;
  // Title of a link or image; none when it is empty.
  std::optional<QString> title() const;

  cmark_node* raw() const { return node_; }
  bool operator==(const Node& other) const { return node_ == other.node_; }

private:
  friend class Document;
  Node(cmark_node* node, const Document* document) : node_(node), document_(document) {}

  cmark_node* node_ = nullptr;
  const Document* document_ = nullptr;
};

class Document {
public:
  // Parses the UTF-8 text with the one configuration of the model.
  explicit Document(QByteArray utf8);
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // False when cmark-gfm could not set up the parse (no parser, a missing extension, no
  // document); such a source is treated like one over the nesting limit.
  bool isValid() const { return root_ != nullptr; }
  Node root() const { return Node(root_, this); }
  const QByteArray& utf8() const { return utf8_; }
  // Whether the tree fits the nesting limit: at most 25 nested nodes that have children.
  bool fitsDepthLimit() const;

  // The option bits of every parse: source positions, and the bit the model sets with
  // smart punctuation off.
  static constexpr int kParseOptions = 0x100002;
  static constexpr int kDepthLimit = 25;
  // The extensions every parse attaches, in this order.
  static const char* const kExtensionNames[3];

private:
  friend class Node;
  // Byte offset of the start of each line (1-based line n starts at lineStarts_[n - 1]).
  const std::vector<int>& lineStarts() const;

  QByteArray utf8_;
  cmark_node* root_ = nullptr;
  mutable std::vector<int> lineStarts_;
};

// Whether a tree of cmark-gfm nodes stays within kDepthLimit nested nodes with children.
bool treeFitsDepthLimit(cmark_node* root);

} // namespace zentact::markdown

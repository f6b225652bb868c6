#include "CorvaneAppKit/markdown-model/MarkdownDocument.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <cstring>
#include <mutex>

// Node types the extensions register at run time; the extensions library exports them but
// installs no header that declares them.
extern "C" {
extern cmark_node_type CMARK_NODE_STRIKETHROUGH;
extern cmark_node_type CMARK_NODE_TABLE;
extern cmark_node_type CMARK_NODE_TABLE_ROW;
extern cmark_node_type CMARK_NODE_TABLE_CELL;
}

namespace zentact::markdown {

const char* const Document::kExtensionNames[3] = {"table", "strikethrough", "tasklist"};

namespace {

// A parser with the model's options and extensions, or null when one cannot be set up.
cmark_parser* newParser() {
  // cmark-gfm's registration guards itself with a plain flag, so two threads parsing for
  // the first time could both fill the extension registry; register exactly once.
  static std::once_flag registration;
  std::call_once(registration, cmark_gfm_core_extensions_ensure_registered);
  cmark_parser* parser = cmark_parser_new(Document::kParseOptions);
  if (!parser) return nullptr;
  for (const char* name : Document::kExtensionNames) {
    cmark_syntax_extension* extension = cmark_find_syntax_extension(name);
    if (!extension) {
      cmark_parser_free(parser);
      return nullptr;
    }
    cmark_parser_attach_syntax_extension(parser, extension);
  }
  return parser;
}

QString fromUtf8(const char* text) {
  if (!text || !*text) return {};
  return QString::fromUtf8(text, static_cast<qsizetype>(std::strlen(text)));
}

} // namespace

bool treeFitsDepthLimit(cmark_node* root) {
  cmark_iter* iter = cmark_iter_new(root);
  if (!iter) return false;
  int depth = 0;
  bool fits = true;
  for (cmark_event_type event = cmark_iter_next(iter); event != CMARK_EVENT_DONE;
       event = cmark_iter_next(iter)) {
    cmark_node* node = cmark_iter_get_node(iter);
    // Leaves and empty containers never count, neither on entry nor on exit.
    if (!cmark_node_first_child(node)) continue;
    if (event == CMARK_EVENT_ENTER) {
      if (++depth > Document::kDepthLimit) {
        fits = false;
        break;
      }
    } else {
      --depth;
    }
  }
  cmark_iter_free(iter);
  return fits;
}

Document::Document(QByteArray utf8) : utf8_(std::move(utf8)) {
  cmark_parser* parser = newParser();
  if (!parser) return;
  cmark_parser_feed(parser, utf8_.constData(), static_cast<size_t>(utf8_.size()));
  root_ = cmark_parser_finish(parser);
  cmark_parser_free(parser);
}

Document::~Document() {
  if (root_) cmark_node_free(root_);
}

bool Document::fitsDepthLimit() const {
  return root_ && treeFitsDepthLimit(root_);
}

const std::vector<int>& Document::lineStarts() const {
  if (lineStarts_.empty()) {
    lineStarts_.push_back(0);
    const char* bytes = utf8_.constData();
    const int size = static_cast<int>(utf8_.size());
    for (int i = 0; i < size; ++i) {
      if (bytes[i] == '\n') {
        lineStarts_.push_back(i + 1);
      } else if (bytes[i] == '\r') {
        if (i + 1 < size && bytes[i + 1] == '\n') ++i;
        lineStarts_.push_back(i + 1);
      }
    }
  }
  return lineStarts_;
}

NodeKind Node::kind() const {
  const cmark_node_type type = cmark_node_get_type(node_);
  switch (type) {
    case CMARK_NODE_DOCUMENT:
      return NodeKind::document;
    case CMARK_NODE_BLOCK_QUOTE:
      return NodeKind::blockQuote;
    case CMARK_NODE_LIST:
      return cmark_node_get_list_type(node_) == CMARK_ORDERED_LIST ? NodeKind::orderedList
                                                                   : NodeKind::unorderedList;
    case CMARK_NODE_ITEM:
      return NodeKind::listItem;
    case CMARK_NODE_CODE_BLOCK:
      return NodeKind::codeBlock;
    case CMARK_NODE_HTML_BLOCK:
      return NodeKind::htmlBlock;
    case CMARK_NODE_PARAGRAPH:
      return NodeKind::paragraph;
    case CMARK_NODE_HEADING:
      return NodeKind::heading;
    case CMARK_NODE_THEMATIC_BREAK:
      return NodeKind::thematicBreak;
    case CMARK_NODE_TEXT:
      return NodeKind::text;
    case CMARK_NODE_SOFTBREAK:
      return NodeKind::softBreak;
    case CMARK_NODE_LINEBREAK:
      return NodeKind::lineBreak;
    case CMARK_NODE_CODE:
      return NodeKind::codeSpan;
    case CMARK_NODE_HTML_INLINE:
      return NodeKind::inlineHTML;
    case CMARK_NODE_EMPH:
      return NodeKind::emphasis;
    case CMARK_NODE_STRONG:
      return NodeKind::strong;
    case CMARK_NODE_LINK:
      return NodeKind::link;
    case CMARK_NODE_IMAGE:
      return NodeKind::image;
    default:
      break;
  }
  if (type == CMARK_NODE_STRIKETHROUGH) return NodeKind::strikethrough;
  if (type == CMARK_NODE_TABLE) return NodeKind::table;
  if (type == CMARK_NODE_TABLE_ROW) return NodeKind::tableRow;
  if (type == CMARK_NODE_TABLE_CELL) return NodeKind::tableCell;
  return NodeKind::other;
}

Node Node::firstChild() const {
  return Node(cmark_node_first_child(node_), document_);
}
Node Node::nextSibling() const {
  return Node(cmark_node_next(node_), document_);
}
bool Node::hasChildren() const {
  return cmark_node_first_child(node_) != nullptr;
}

std::vector<Node> Node::children() const {
  std::vector<Node> result;
  for (cmark_node* child = cmark_node_first_child(node_); child; child = cmark_node_next(child))
    result.push_back(Node(child, document_));
  return result;
}

std::size_t Node::childCount() const {
  std::size_t count = 0;
  for (cmark_node* child = cmark_node_first_child(node_); child; child = cmark_node_next(child))
    ++count;
  return count;
}

std::optional<SourceRange> Node::sourceRange() const {
  const int startLine = cmark_node_get_start_line(node_);
  const int startColumn = cmark_node_get_start_column(node_);
  const int endLine = cmark_node_get_end_line(node_);
  const int endColumn = cmark_node_get_end_column(node_);
  if (startLine < 1 || startColumn < 1 || endLine < 1) return std::nullopt;
  SourceRange range{{startLine, startColumn}, {endLine, endColumn + 1}};
  const cmark_node_type type = cmark_node_get_type(node_);
  cmark_node* parent = cmark_node_parent(node_);
  auto delimiterWidth = [](cmark_node_type t) {
    return t == CMARK_NODE_EMPH ? 1 : t == CMARK_NODE_STRONG ? 2 : 0;
  };
  if (delimiterWidth(type) && parent && delimiterWidth(cmark_node_get_type(parent)) &&
      cmark_node_get_start_line(parent) == startLine &&
      cmark_node_get_start_column(parent) == startColumn &&
      cmark_node_get_end_line(parent) == endLine &&
      cmark_node_get_end_column(parent) == endColumn) {
    // cmark-gfm gives emphasis nested right inside emphasis ("***w***") the range of its
    // parent; the inner node starts and ends inside the parent's delimiters.
    if (const auto outer = Node(parent, document_).sourceRange()) {
      const int width = delimiterWidth(cmark_node_get_type(parent));
      range = *outer;
      range.start.column += width;
      range.end.column -= width;
    }
    return range;
  }
  if (type == CMARK_NODE_CODE) {
    // Widen the content range over the backtick runs that fence it, when both sides hold
    // a run of the same length on the lines of the range.
    const auto& starts = document_->lineStarts();
    const QByteArray& bytes = document_->utf8();
    if (startLine <= static_cast<int>(starts.size()) &&
        endLine <= static_cast<int>(starts.size())) {
      const int lineStart = starts[startLine - 1];
      int begin = lineStart + startColumn - 1;
      int run = 0;
      while (begin - run - 1 >= lineStart && begin - run - 1 < bytes.size() &&
             bytes[begin - run - 1] == '`')
        ++run;
      const int endLineStart = starts[endLine - 1];
      const int end = endLineStart + endColumn; // exclusive byte index
      int closing = 0;
      while (closing < run && end + closing < bytes.size() && bytes[end + closing] == '`')
        ++closing;
      if (run > 0 && closing == run) {
        range.start.column -= run;
        range.end.column += run;
      }
    }
  }
  return range;
}

QString Node::literal() const {
  return fromUtf8(cmark_node_get_literal(node_));
}

bool Node::literalIsEmpty() const {
  const char* text = cmark_node_get_literal(node_);
  return !text || !*text;
}

int Node::headingLevel() const {
  return cmark_node_get_heading_level(node_);
}
int Node::listStart() const {
  return cmark_node_get_list_start(node_);
}

std::optional<QString> Node::destination() const {
  const char* url = cmark_node_get_url(node_);
  if (!url || !*url) return std::nullopt;
  return fromUtf8(url);
}

std::optional<QString> Node::title() const {
  const char* text = cmark_node_get_title(node_);
  if (!text || !*text) return std::nullopt;
  return fromUtf8(text);
}

} // namespace zentact::markdown

#pragma once
// Uniform type identifiers of the document formats the libraries share: OPML outlines,
// FreeMind and XMind mind maps, Markdown. Each is an imported type with no parent type
// and no file name extensions. The constants are made once, on first use; any thread.

#include <QString>

namespace zentact {

// A uniform type identifier; a plain value.
class UTType {
public:
  explicit UTType(QString identifier) : identifier_(std::move(identifier)) {}
  const QString& identifier() const { return identifier_; }
  bool operator==(const UTType&) const = default;

  // "org.opml.opml"
  static UTType opml();
  // "org.freemind.mm"
  static UTType freemind();
  // "net.daringfireball.markdown"
  static UTType markdown();
  // "org.xmind.openformat.xmind"
  static UTType xmind();

private:
  QString identifier_;
};

} // namespace zentact

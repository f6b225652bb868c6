#pragma once
// ui::TokenField: a text field whose value is a list of tokens, each a represented
// object drawn by a token attachment cell. In the text (the cell's and the field
// editor's) a token is one attachment character carrying the picture its cell draws
// and the token's identifier (kTokenAttribute), so typing, selecting and deleting treat
// it as one character and tokens wrap like words.
//
// Typing one of the tokenizing characters (a comma by default), and the end of
// editing, turn the loose text before it into tokens: the delegate gives the
// represented object for the typed text, may filter what is added, may set up (or
// replace) each token's attachment cell, and names the text each token shows.
// objectValues() answers the tokens' represented objects in order, with loose text
// that is not yet a token as strings.
//
// Threads: main thread only.

#include "ui/controls/TextField.h"

#include <map>

namespace ui {

class TokenField;

// The identifier of the token an attachment character stands for.
inline const QString kTokenAttribute = QStringLiteral("UITokenIdentifier");

// Draws one token: a capsule (drawTokenWithFrame) and its title (drawInteriorWithFrame,
// centred in the title rectangle). The string value is the title.
class TokenAttachmentCell : public Cell {
public:
  TokenAttachmentCell();
  std::unique_ptr<Cell> clone() const override {
    return std::make_unique<TokenAttachmentCell>(*this);
  }
  QVariant representedObject() const { return represented_; }
  void setRepresentedObject(const QVariant& object) { represented_ = object; }

  QSizeF cellSizeForBounds(const QRectF& bounds) const override;
  QRectF titleRectForBounds(const QRectF& bounds) const override;
  virtual void drawTokenWithFrame(const QRectF& frame, View* controlView);
  void drawInteriorWithFrame(const QRectF& frame, View* controlView = nullptr) override;
  void drawWithFrame(const QRectF& frame, View* controlView = nullptr) override;

private:
  QVariant represented_;
};

class TokenFieldDelegate : public TextFieldDelegate {
public:
  virtual QString displayStringForRepresentedObject(TokenField& field, const QVariant& object) {
    (void)field;
    return object.toString();
  }
  virtual QVariant representedObjectForEditingString(TokenField& field, const QString& text) {
    (void)field;
    return text;
  }
  // The objects to add at the token index; the default adds them all.
  virtual QVariantList shouldAddObjects(TokenField& field, const QVariantList& objects,
                                        qsizetype index) {
    (void)field, (void)index;
    return objects;
  }
  // The cell to draw the token with: the one given, set up, or another.
  virtual std::shared_ptr<TokenAttachmentCell> setUpTokenAttachmentCell(
      TokenField& field, std::shared_ptr<TokenAttachmentCell> cell, const QVariant& object) {
    (void)field, (void)object;
    return cell;
  }
};

class TokenField : public TextField {
public:
  enum class TokenStyle { defaultStyle = 0, none = 1, rounded = 2, squared = 3, plainText = 4 };

  explicit TokenField(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("NSTokenField"); }

  QString tokenizingCharacterSet() const { return tokenizing_; }
  void setTokenizingCharacterSet(const QString& characters) { tokenizing_ = characters; }
  TokenStyle tokenStyle() const { return style_; }
  void setTokenStyle(TokenStyle style) { style_ = style; }
  TokenFieldDelegate* tokenDelegate() const { return tokenDelegate_; }
  // Also the field's delegate.
  void setTokenDelegate(TokenFieldDelegate* delegate);

  QVariantList objectValues() const;
  void setObjectValues(const QVariantList& objects);
  // The cells of the tokens, in order.
  std::vector<std::shared_ptr<TokenAttachmentCell>> tokenCells() const;
  // Draws the tokens again (after what their cells show changed).
  void refreshTokens();

  void textDidChange(TextView& editor) override;
  void textDidEndEditing(TextView& editor, int movement) override;

protected:
  // The cell a new token draws with: the delegate's choice (the given cell without a
  // delegate). A field that draws its tokens its own way replaces it here.
  virtual std::shared_ptr<TokenAttachmentCell> setUpTokenAttachmentCell(
      std::shared_ptr<TokenAttachmentCell> cell, const QVariant& object);

private:
  // The attachment character of a new token for the object.
  basis::AttributedString tokenText(const QVariant& object);
  basis::AttributedString tokenText(const std::shared_ptr<TokenAttachmentCell>& cell, long long id);
  QImage tokenImage(TokenAttachmentCell& cell);
  // The text with its loose runs that end in a tokenizing character (or all of them, at
  // the end) made tokens; the position maps through.
  basis::AttributedString tokenized(const basis::AttributedString& text, bool all,
                                    qsizetype& position);
  std::shared_ptr<TokenAttachmentCell> cellOf(const basis::AttributedString& text,
                                              qsizetype index) const;
  QString tokenizing_ = QStringLiteral(",");
  TokenStyle style_ = TokenStyle::defaultStyle;
  TokenFieldDelegate* tokenDelegate_ = nullptr;
  long long nextId_ = 1;
  std::map<long long, std::shared_ptr<TokenAttachmentCell>> cells_;
  bool tokenizing = false;
};

} // namespace ui

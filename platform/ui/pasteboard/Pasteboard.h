#pragma once
// ui::Pasteboard: named boards of items, each item holding data under several types
// (uniform type identifiers such as "public.utf8-plain-text"; VantoCore's
// PasteboardTypeRegistry names the ones the application uses). The general board is
// the desktop's clipboard; others ("drag" for drags, or any name) live in the process.
//
// Writing: clearContents() starts a new generation (changeCount) and writeObjects()
// adds items; setString/setData write to the first item. An item may promise types
// through a provider that is asked once, when somebody reads the type.
//
// The general board over QClipboard: the first item's types go out under MIME types
// (mimeTypeForType; the provider is asked only when another program pastes), and
// what another program copied reads back as one item (one per URL of a URI list).
// Data that cannot be decoded (text that is not UTF-8, an unknown MIME type) reads
// as absent.
//
// Main thread only.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QMimeData;

namespace ui {

inline const QString kPasteboardTypeString = QStringLiteral("public.utf8-plain-text");
inline const QString kPasteboardTypeRTF = QStringLiteral("public.rtf");
inline const QString kPasteboardTypeHTML = QStringLiteral("public.html");
inline const QString kPasteboardTypePNG = QStringLiteral("public.png");
inline const QString kPasteboardTypeTIFF = QStringLiteral("public.tiff");
inline const QString kPasteboardTypeURL = QStringLiteral("public.url");
inline const QString kPasteboardTypeFileURL = QStringLiteral("public.file-url");
inline const QString kPasteboardTypeVCard = QStringLiteral("public.vcard");
inline const QString kPasteboardNameGeneral = QStringLiteral("Apple CFPasteboard general");
inline const QString kPasteboardNameDrag = QStringLiteral("Apple CFPasteboard drag");

class PasteboardItem {
public:
  // Answers the data for a type when it is first read; none leaves the type absent.
  using Provider = std::function<std::optional<QByteArray>(const QString& type)>;

  void setData(const QByteArray& data, const QString& type);
  // As UTF-8.
  void setString(const QString& string, const QString& type);
  void setDataProvider(Provider provider, const QStringList& types);
  // In the order they were added.
  QStringList types() const { return order_; }
  std::optional<QByteArray> dataForType(const QString& type) const;
  // None when absent or not valid UTF-8.
  std::optional<QString> stringForType(const QString& type) const;
  // The first of the types the item holds; empty when none.
  QString availableType(const QStringList& types) const;

private:
  struct Entry {
    std::optional<QByteArray> data;
    std::shared_ptr<Provider> provider;
    bool asked = false;
  };
  void add(const QString& type);
  QStringList order_;
  mutable std::map<QString, Entry> entries_;
};

using PasteboardItems = std::vector<std::shared_ptr<PasteboardItem>>;

class Pasteboard {
public:
  static Pasteboard& general();
  // The board of that name, made on first use.
  static Pasteboard& withName(const QString& name);
  QString name() const { return name_; }

  // Empties the board; answers the new change count.
  long clearContents();
  long changeCount() const;
  bool writeObjects(const PasteboardItems& items);
  // Write to the first item (made when the board is empty).
  bool setString(const QString& string, const QString& type);
  bool setData(const QByteArray& data, const QString& type);

  PasteboardItems pasteboardItems() const;
  // Every item's types, each once, in order.
  QStringList types() const;
  QString availableType(const QStringList& types) const;
  // Of the first item that holds the type.
  std::optional<QByteArray> dataForType(const QString& type) const;
  std::optional<QString> stringForType(const QString& type) const;
  bool canReadItemWithDataConformingToTypes(const QStringList& types) const;

  // The MIME type a type goes out as, and the type a MIME type reads as. Types
  // without a standard MIME type go out as "application/x-zentact-type;name=<type>"
  // and come back from it.
  static QString mimeTypeForType(const QString& type);
  static QString typeForMimeType(const QString& mimeType);
  // The items as Qt mime data (the first item's types; for drags and the clipboard),
  // and items read from another program's mime data.
  static QMimeData* makeMimeData(const PasteboardItems& items);
  static PasteboardItems itemsFromMimeData(const QMimeData& mime);

  Pasteboard(const Pasteboard&) = delete;
  Pasteboard& operator=(const Pasteboard&) = delete;
  ~Pasteboard();

private:
  explicit Pasteboard(QString name, bool general);
  void publish();
  struct Clipboard;

  QString name_;
  PasteboardItems items_;
  long changeCount_ = 0;
  std::unique_ptr<Clipboard> clipboard_;
};

} // namespace ui

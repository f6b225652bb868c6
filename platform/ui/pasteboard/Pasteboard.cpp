#include "ui/pasteboard/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringDecoder>
#include <QUrl>

#include <unordered_map>

namespace ui {

// --- items

void PasteboardItem::add(const QString& type) {
  if (!order_.contains(type)) order_.push_back(type);
}

void PasteboardItem::setData(const QByteArray& data, const QString& type) {
  add(type);
  entries_[type] = Entry{data, nullptr, true};
}

void PasteboardItem::setString(const QString& string, const QString& type) {
  setData(string.toUtf8(), type);
}

void PasteboardItem::setDataProvider(Provider provider, const QStringList& types) {
  auto shared = std::make_shared<Provider>(std::move(provider));
  for (const QString& type : types) {
    add(type);
    entries_[type] = Entry{std::nullopt, shared, false};
  }
}

std::optional<QByteArray> PasteboardItem::dataForType(const QString& type) const {
  const auto it = entries_.find(type);
  if (it == entries_.end()) return std::nullopt;
  Entry& entry = it->second;
  if (!entry.asked && entry.provider) {
    // Asked once: a provider that answers nothing leaves the type absent for good.
    entry.asked = true;
    entry.data = (*entry.provider)(type);
  }
  return entry.data;
}

std::optional<QString> PasteboardItem::stringForType(const QString& type) const {
  const std::optional<QByteArray> data = dataForType(type);
  if (!data) return std::nullopt;
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder(*data);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

QString PasteboardItem::availableType(const QStringList& types) const {
  for (const QString& type : types)
    if (entries_.count(type)) return type;
  return {};
}

// --- the type table

namespace {

const QString kPrivateMimePrefix = QStringLiteral("application/x-zentact-pasteboard-");
const QString kUriList = QStringLiteral("text/uri-list");

struct MimeRow {
  QString type;
  QString mime;
};

// The MIME type each standard type goes out as; the first row of a type is its own.
const std::vector<MimeRow>& mimeTable() {
  static const std::vector<MimeRow> rows = {
      {kPasteboardTypeString, QStringLiteral("text/plain;charset=utf-8")},
      {kPasteboardTypeRTF, QStringLiteral("text/rtf")},
      {kPasteboardTypeHTML, QStringLiteral("text/html")},
      {kPasteboardTypePNG, QStringLiteral("image/png")},
      {kPasteboardTypeTIFF, QStringLiteral("image/tiff")},
      {kPasteboardTypeVCard, QStringLiteral("text/vcard")},
      {kPasteboardTypeFileURL, kUriList},
      {kPasteboardTypeURL, kUriList},
  };
  return rows;
}

// MIME types other programs use for the same data.
const std::unordered_map<QString, QString>& mimeAliases() {
  static const std::unordered_map<QString, QString> aliases = {
      {QStringLiteral("text/plain"), kPasteboardTypeString},
      {QStringLiteral("UTF8_STRING"), kPasteboardTypeString},
      {QStringLiteral("application/rtf"), kPasteboardTypeRTF},
      {QStringLiteral("text/richtext"), kPasteboardTypeRTF},
      {QStringLiteral("text/x-vcard"), kPasteboardTypeVCard},
      {QStringLiteral("text/directory"), kPasteboardTypeVCard},
  };
  return aliases;
}

} // namespace

QString Pasteboard::mimeTypeForType(const QString& type) {
  for (const MimeRow& row : mimeTable())
    if (row.type == type) return row.mime;
  return kPrivateMimePrefix + type;
}

QString Pasteboard::typeForMimeType(const QString& mimeType) {
  if (mimeType.startsWith(kPrivateMimePrefix)) return mimeType.mid(kPrivateMimePrefix.size());
  for (const MimeRow& row : mimeTable())
    if (row.mime == mimeType && row.mime != kUriList) return row.type;
  const auto it = mimeAliases().find(mimeType);
  return it == mimeAliases().end() ? QString() : it->second;
}

namespace {

// The first item's types, asked from the item only when a reader wants them.
class ItemMimeData : public QMimeData {
public:
  explicit ItemMimeData(PasteboardItems items) : items_(std::move(items)) {}

  QStringList formats() const override {
    QStringList out;
    if (items_.empty()) return out;
    for (const QString& type : items_.front()->types()) {
      const QString mime = Pasteboard::mimeTypeForType(type);
      if (!out.contains(mime)) out.push_back(mime);
      // Plain text also under the bare name, which X11's text targets come from.
      if (type == kPasteboardTypeString) out.push_back(QStringLiteral("text/plain"));
    }
    return out;
  }
  bool hasFormat(const QString& mime) const override { return formats().contains(mime); }

protected:
  QVariant retrieveData(const QString& mime, QMetaType) const override {
    if (items_.empty()) return {};
    if (mime == kUriList) {
      QByteArray list;
      for (const auto& item : items_) {
        const QString type = item->availableType({kPasteboardTypeFileURL, kPasteboardTypeURL});
        if (type.isEmpty()) continue;
        if (const auto url = item->stringForType(type)) list += url->toUtf8() + "\r\n";
      }
      return list;
    }
    const QString type = Pasteboard::typeForMimeType(mime);
    if (type.isEmpty()) return {};
    const std::optional<QByteArray> data = items_.front()->dataForType(type);
    return data ? QVariant(*data) : QVariant();
  }

private:
  PasteboardItems items_;
};

} // namespace

QMimeData* Pasteboard::makeMimeData(const PasteboardItems& items) {
  return new ItemMimeData(items);
}

PasteboardItems Pasteboard::itemsFromMimeData(const QMimeData& mime) {
  auto first = std::make_shared<PasteboardItem>();
  PasteboardItems items{first};
  for (const QString& format : mime.formats()) {
    if (format == kUriList) {
      const QList<QUrl> urls = mime.urls();
      for (qsizetype i = 0; i < urls.size(); ++i) {
        if (!urls[i].isValid()) continue;
        if (i > 0) items.push_back(std::make_shared<PasteboardItem>());
        items.back()->setString(urls[i].toString(QUrl::FullyEncoded), urls[i].isLocalFile()
                                                                          ? kPasteboardTypeFileURL
                                                                          : kPasteboardTypeURL);
      }
      continue;
    }
    const QString type = typeForMimeType(format);
    if (type.isEmpty() || first->availableType({type}) == type) continue;
    const QByteArray data = mime.data(format);
    if (!data.isEmpty()) first->setData(data, type);
  }
  if (first->types().isEmpty()) items.erase(items.begin());
  return items;
}

// --- boards

struct Pasteboard::Clipboard {
  QMetaObject::Connection changed;
  // The mime data this board put on the clipboard, to tell its own contents apart.
  const QMimeData* published = nullptr;
};

namespace {

QClipboard* systemClipboard() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                      : nullptr;
}

} // namespace

Pasteboard::Pasteboard(QString name, bool general) : name_(std::move(name)) {
  if (!general) return;
  clipboard_ = std::make_unique<Clipboard>();
  if (QClipboard* clipboard = systemClipboard()) {
    clipboard_->changed = QObject::connect(clipboard, &QClipboard::dataChanged, [this, clipboard] {
      if (clipboard->mimeData() != clipboard_->published) ++changeCount_;
    });
  }
}

Pasteboard::~Pasteboard() {
  if (clipboard_) QObject::disconnect(clipboard_->changed);
}

Pasteboard& Pasteboard::general() {
  static Pasteboard* board = new Pasteboard(kPasteboardNameGeneral, true);
  return *board;
}

Pasteboard& Pasteboard::withName(const QString& name) {
  if (name == kPasteboardNameGeneral) return general();
  static std::unordered_map<QString, std::unique_ptr<Pasteboard>> boards;
  auto& board = boards[name];
  if (!board) board.reset(new Pasteboard(name, false));
  return *board;
}

long Pasteboard::clearContents() {
  items_.clear();
  ++changeCount_;
  publish();
  return changeCount_;
}

long Pasteboard::changeCount() const {
  return changeCount_;
}

bool Pasteboard::writeObjects(const PasteboardItems& items) {
  if (clipboard_ && systemClipboard() && systemClipboard()->mimeData() != clipboard_->published) {
    // Another program's contents were never cleared by us; writing replaces them.
    items_.clear();
  }
  items_.insert(items_.end(), items.begin(), items.end());
  publish();
  return true;
}

bool Pasteboard::setString(const QString& string, const QString& type) {
  return setData(string.toUtf8(), type);
}

bool Pasteboard::setData(const QByteArray& data, const QString& type) {
  if (items_.empty()) items_.push_back(std::make_shared<PasteboardItem>());
  items_.front()->setData(data, type);
  publish();
  return true;
}

void Pasteboard::publish() {
  if (!clipboard_) return;
  QClipboard* clipboard = systemClipboard();
  if (!clipboard) return;
  QMimeData* mime = makeMimeData(items_);
  clipboard_->published = mime;
  clipboard->setMimeData(mime);
}

PasteboardItems Pasteboard::pasteboardItems() const {
  if (clipboard_) {
    if (QClipboard* clipboard = systemClipboard()) {
      const QMimeData* now = clipboard->mimeData();
      if (now != clipboard_->published) return now ? itemsFromMimeData(*now) : PasteboardItems();
    }
  }
  return items_;
}

QStringList Pasteboard::types() const {
  QStringList out;
  for (const auto& item : pasteboardItems())
    for (const QString& type : item->types())
      if (!out.contains(type)) out.push_back(type);
  return out;
}

QString Pasteboard::availableType(const QStringList& types) const {
  const QStringList have = this->types();
  for (const QString& type : types)
    if (have.contains(type)) return type;
  return {};
}

std::optional<QByteArray> Pasteboard::dataForType(const QString& type) const {
  for (const auto& item : pasteboardItems())
    if (item->availableType({type}) == type) return item->dataForType(type);
  return std::nullopt;
}

std::optional<QString> Pasteboard::stringForType(const QString& type) const {
  for (const auto& item : pasteboardItems())
    if (item->availableType({type}) == type) return item->stringForType(type);
  return std::nullopt;
}

bool Pasteboard::canReadItemWithDataConformingToTypes(const QStringList& types) const {
  return !availableType(types).isEmpty();
}

} // namespace ui

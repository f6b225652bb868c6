#pragma once
// ui::RestorationEncoder and ui::RestorationDecoder: what the application's
// restoration callbacks get. The encoder writes the state they hand it, by key, into a
// keyed archive when the application's state is saved; the decoder reads that archive
// back at the next launch. URLs are archived as "NSURL" objects ("NS.base",
// "NS.relative"), the shape other readers of keyed archives know.
//
// Threads: one coder belongs to one thread at a time (the main thread, where
// restoration runs). Each owns its archive.

#include "basis/archive/KeyedArchiver.h"
#include "basis/archive/KeyedUnarchiver.h"
#include "basis/url/Url.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace ui {

class RestorationEncoder {
public:
  RestorationEncoder();

  // As an array of URL objects.
  void encodeUrls(const QString& key, const QList<basis::Url>& urls);
  void encodeString(const QString& key, const QString& value) {
    archiver_.encodeString(key, value);
  }
  // The archive written so far.
  QByteArray encodedData() const { return archiver_.encodedData(); }

private:
  basis::KeyedArchiver archiver_;
  QList<std::shared_ptr<basis::Url>> encoded_;
};

class RestorationDecoder {
public:
  // Throws basis::ArchiveException when the data is no keyed archive.
  explicit RestorationDecoder(const QByteArray& data);

  bool containsValue(const QString& key) const { return unarchiver_.containsValue(key); }
  // Empty when the key is absent. Throws basis::ArchiveException when the value is no
  // array of URLs.
  QList<basis::Url> decodeUrls(const QString& key);
  // Empty when the key is absent or holds no string.
  QString decodeString(const QString& key);

private:
  basis::KeyedUnarchiver unarchiver_;
};

} // namespace ui

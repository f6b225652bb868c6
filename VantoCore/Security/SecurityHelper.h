#pragma once
// SecurityHelper keeps a secret text (a service key) out of the library's plain strings:
// it is stored scrambled and turned back into text only when needed. The scrambling hides
// the text from a casual look at the bytes; it is no encryption.
//
// Byte i of the scrambled form is (text byte i XOR key) + (i mod 255), modulo 256, over
// the text's UTF-8 bytes; unscrambling subtracts the same offset, so any length round-trips.
//
// Thread-safety: stateless apart from a constant byte; any thread.

#include <QByteArray>
#include <QString>

namespace zentact {

class SecurityHelper {
public:
  static const SecurityHelper& shared();

  QByteArray obfuscate(const QString& apiKey) const;
  // The empty text when the unscrambled bytes are not valid UTF-8.
  QString deobfuscate(const QByteArray& obfuscatedData) const;

private:
  SecurityHelper() = default;
  quint8 key_ = 0xA7;
};

} // namespace zentact

#pragma once
// VCardObject: the root of the vCard object model. Every object turns itself into
// vCard text for a version (generate) and most read themselves from it (parse).
// Version numbers are the integer part of the VERSION text: 2 (2.1), 3 (3.0), 4 (4.0),
// and 0 when no version is known.
//
// Thread-safety: objects are plain mutable values shared by std::shared_ptr; one
// thread at a time works on a given card and everything it owns.

#include <QString>

namespace zentact::vcard {

class VCardDateFormatter;

class VCardObject {
public:
  virtual ~VCardObject();

  // The object's vCard text for version 0, made with a fresh default formatter.
  QString description() const;
  // Whether the text was accepted. The base accepts nothing.
  virtual bool parse(const QString& text, int version, VCardDateFormatter& formatter);
  // Appends the object's vCard text. The base appends nothing.
  virtual void generate(QString& out, int version, VCardDateFormatter& formatter) const;
};

// Appends line (when not empty) and CR LF.
void appendCRLF(QString& out, const QString& line);

} // namespace zentact::vcard

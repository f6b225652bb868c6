#pragma once
// Keyed-archive coders of styled text and its attribute values, so that archived
// titles, notes and fonts of the store, and styled text on the pasteboard, read and
// write in the archive shapes other clients know:
//
//   "NSAttributedString"  "NSString" the text; "NSAttributes" the attributes (one
//                         dictionary for one run, else an array of the distinct
//                         dictionaries); "NSAttributeInfo" (several runs only) the runs as
//                         pairs of unsigned base-128 numbers: length in UTF-16 units, index
//                         into "NSAttributes". "NSMutableAttributedString" reads the same.
//   "NSFont"              "NSName", "NSSize", "NSfFlags"
//   "NSColor"             "NSColorSpace" 1 (calibrated RGB) with "NSRGB" ("r g b a" text)
//                         or 3 (calibrated white) with "NSWhite"
//   "NSParagraphStyle"    "NSAlignment" (0 left, 1 right, 2 center, 3 justified, 4
//                         natural), "NSHeadIndent", "NSLineSpacing", "NSLineHeightMultiple"
//
// Attribute values inside styled text are kept in their stored forms (see Fundex's
// TextAttributes.h: fonts as "name/size" text, colours as "#AARRGGBB"), which are
// property-list values: an archive whose attributes hold font or colour objects written
// by another client does not read (none), rather than being read half.
//
// Registration happens once (registerAttributedTextArchiveClasses is idempotent);
// coding is pure and runs on the caller's thread.

#include "basis/values/AttributedString.h"
#include "basis/values/Value.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace zentact {

// A font in its stored form ("b/15", "DejaVu Sans Mono/12").
struct ArchivedFont {
  QString storedForm;
};
// A colour as "#AARRGGBB".
struct ArchivedColor {
  QString argb;
};
// A paragraph style in its stored dictionary form.
struct ArchivedParagraphStyle {
  basis::Value dictionary;
};

void registerAttributedTextArchiveClasses();

QByteArray archivedAttributedString(const basis::AttributedString& text);
// None for data that is no archive of styled text (or holds classes not allowed).
std::optional<basis::AttributedString> unarchivedAttributedString(const QByteArray& data);

} // namespace zentact

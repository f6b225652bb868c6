#pragma once
// HTML character entities: decoding every named (HTML 4) and numeric reference, and
// encoding for an ASCII page (every character that has an entity, and every non-ASCII
// character) or for a Unicode page (only the characters special to HTML).
//
// The entity table is libxml2's. Pure functions; any thread.

#include <QString>

namespace zentact {

QString stringByDecodingHTMLEntities(const QString& text);
QString stringByEncodingHTMLEntities(const QString& text);
// With `forUnicodePage`, only & < > " are escaped; without it as the ASCII-page form.
QString stringByEncodingHTMLEntities(const QString& text, bool forUnicodePage);

} // namespace zentact

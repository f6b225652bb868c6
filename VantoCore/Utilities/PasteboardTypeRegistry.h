#pragma once
// The pasteboard types the application reads and writes when objects are dragged,
// copied and pasted: its private types for contacts, events, list rows and edit objects,
// the standard types for files, URLs, text, images, vCards and calendar data, and older
// type names some mail and web applications still write.
//
// Every list is built once, on first request from any thread, and the same immutable
// list is returned ever after. Composed lists concatenate simple ones, duplicates kept.

#include <QSet>
#include <QString>
#include <QStringList>

namespace zentact {

class PasteboardTypeRegistry {
public:
  static const QStringList& urlTypes();
  static const QStringList& fileTypes();
  // The types attributed text can be read from, then multiple-text-selection and plain text.
  static const QStringList& textTypes();
  // The image types images can be read from.
  static const QStringList& imageTypes();
  static const QStringList& calendarTypes();
  static const QStringList& omniFocusTypes();
  static const QStringList& contactTypes();
  static const QStringList& ourPasteboardTypes();
  static const QStringList& legacyDoviTypes();
  static const QStringList& legacyWebTypes();
  static const QStringList& legacyContactTypes();
  static const QStringList& addressFieldContactTypes();
  static const QStringList& dataObjectTypes();
  // What a drop target registers for.
  static const QStringList& allTypesForView();
  static const QStringList& allLegacyTypesForView();
  // A drag whose types fall in this set is text, not an object, for the field editor.
  static const QSet<QString>& pureTextTypesForFieldEditor();
};

// The standard type identifiers the lists name.
inline const QString kUTTypeURL = QStringLiteral("public.url");
inline const QString kUTTypeFileURL = QStringLiteral("public.file-url");
inline const QString kUTTypeVCard = QStringLiteral("public.vcard");
inline const QString kPasteboardTypeString = QStringLiteral("public.utf8-plain-text");
inline const QString kPasteboardTypeRTF = QStringLiteral("public.rtf");
inline const QString kPasteboardTypeMultipleTextSelection =
    QStringLiteral("com.apple.pasteboard.multiple-text-selection");
inline const QString kStringPboardType = QStringLiteral("NSStringPboardType");

} // namespace zentact

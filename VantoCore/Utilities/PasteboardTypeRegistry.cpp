#include "VantoCore/Utilities/PasteboardTypeRegistry.h"

namespace zentact {

namespace {
QStringList concatenated(std::initializer_list<const QStringList*> lists) {
  QStringList all;
  for (const QStringList* list : lists) all += *list;
  return all;
}
} // namespace

// Function-local statics are built exactly once, also when first requested from
// several threads at the same time.
const QStringList& PasteboardTypeRegistry::urlTypes() {
  static const QStringList list{kUTTypeURL};
  return list;
}

const QStringList& PasteboardTypeRegistry::fileTypes() {
  static const QStringList list{kUTTypeFileURL, u"com.apple.pasteboard.promised-file-url"_qs};
  return list;
}

const QStringList& PasteboardTypeRegistry::textTypes() {
  // The formats attributed text is read from (rich text, rich text with attachments,
  // HTML, the text documents and plain text), then the selection and plain-text types.
  static const QStringList list{kPasteboardTypeRTF,
                                u"com.apple.flat-rtfd"_qs,
                                u"public.html"_qs,
                                u"org.openxmlformats.wordprocessingml.document"_qs,
                                u"org.oasis-open.opendocument.text"_qs,
                                u"public.utf16-external-plain-text"_qs,
                                kPasteboardTypeString,
                                kPasteboardTypeMultipleTextSelection,
                                kPasteboardTypeString};
  return list;
}

const QStringList& PasteboardTypeRegistry::imageTypes() {
  static const QStringList list{
      u"public.png"_qs,        u"public.jpeg"_qs, u"public.tiff"_qs,     u"com.compuserve.gif"_qs,
      u"com.microsoft.bmp"_qs, u"public.heic"_qs, u"public.svg-image"_qs};
  return list;
}

const QStringList& PasteboardTypeRegistry::calendarTypes() {
  static const QStringList list{u"com.ostrel.dxeventdata"_qs, u"com.apple.ical.ics"_qs};
  return list;
}

const QStringList& PasteboardTypeRegistry::omniFocusTypes() {
  static const QStringList list{u"com.omnigroup.omnifocus.pboard.tasks.v1"_qs};
  return list;
}

const QStringList& PasteboardTypeRegistry::contactTypes() {
  static const QStringList list{u"com.ostrel.dxtcontactdata"_qs, kUTTypeVCard};
  return list;
}

const QStringList& PasteboardTypeRegistry::ourPasteboardTypes() {
  static const QStringList list{u"com.ostrel.datasourceobject"_qs, u"com.ostrel.dxeventdata"_qs,
                                u"com.ostrel.editcontroller.object"_qs};
  return list;
}

const QStringList& PasteboardTypeRegistry::legacyDoviTypes() {
  static const QStringList list{u"MV Super-secret message transfer pasteboard type"_qs,
                                u"com.apple.dovi.PasteboardTypeMessageTransfer"_qs};
  return list;
}

const QStringList& PasteboardTypeRegistry::legacyWebTypes() {
  static const QStringList list{u"WebURLsWithTitlesPboardType"_qs};
  return list;
}

const QStringList& PasteboardTypeRegistry::legacyContactTypes() {
  static const QStringList list{u"com.ostrel.dxtcontactdata"_qs};
  return list;
}

const QStringList& PasteboardTypeRegistry::addressFieldContactTypes() {
  static const QStringList list{kUTTypeVCard};
  return list;
}

const QStringList& PasteboardTypeRegistry::dataObjectTypes() {
  static const QStringList editObject{u"com.ostrel.editcontroller.object"_qs};
  static const QStringList list = concatenated(
      {&editObject, &contactTypes(), &fileTypes(), &imageTypes(), &urlTypes(), &textTypes()});
  return list;
}

const QStringList& PasteboardTypeRegistry::allTypesForView() {
  static const QStringList list =
      concatenated({&ourPasteboardTypes(), &contactTypes(), &calendarTypes(), &omniFocusTypes(),
                    &fileTypes(), &imageTypes(), &urlTypes(), &textTypes()});
  return list;
}

const QStringList& PasteboardTypeRegistry::allLegacyTypesForView() {
  static const QStringList list =
      concatenated({&legacyDoviTypes(), &legacyWebTypes(), &legacyContactTypes()});
  return list;
}

const QSet<QString>& PasteboardTypeRegistry::pureTextTypesForFieldEditor() {
  static const QSet<QString> set{u"com.ostrel.AttributedString"_qs,
                                 u"com.apple.flat-rtfd"_qs,
                                 u"NeXT RTFD pasteboard type"_qs,
                                 u"NeXT Rich Text Format v1.0 pasteboard type"_qs,
                                 kPasteboardTypeRTF,
                                 u"public.utf16-external-plain-text"_qs,
                                 kStringPboardType,
                                 kPasteboardTypeString};
  return set;
}

} // namespace zentact

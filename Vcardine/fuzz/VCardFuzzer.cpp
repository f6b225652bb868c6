// libFuzzer entry for the vCard reader, the cleaner and the writer: whatever bytes a
// file or a server hands us, decoding, cleaning, reading and writing every card back
// in each version must neither crash nor hang; and the cleaner's shortcut must agree with
// its line-by-line pipeline.

#include "Vcardine/VCard.h"
#include "Vcardine/VCardDateFormatter.h"
#include "Vcardine/VCardUtils.h"
#include "Vcardine/cleaner/VCardCleaner.h"
#include "Vcardine/cleaner/VCardCleanerDetail.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace zentact::vcard;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString text = VCardUtils::stringFromData(bytes, QString());

  // The shortcut for texts that need no repair must answer as the full pipeline does.
  VCardCleaner cleaner, everyLine;
  if (cleaner.clean(text) != cleaner_detail::cleanRepairingEachLine(everyLine, text) ||
      cleaner.lastCleaningSummaries() != everyLine.lastCleaningSummaries())
    std::abort();

  QStringList summaries;
  const auto cards = VCard::vCardsFromString(text, &summaries);
  if (!cards) return 0;
  VCardDateFormatter formatter;
  for (const auto& card : *cards) {
    for (int version : {2, 3, 4}) {
      QString out;
      card->generate(out, version, formatter);
      // What we write must read again.
      (void)VCard::vCardsFromString(out);
    }
  }
  return 0;
}

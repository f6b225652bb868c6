#pragma once
// QRCodeGeneratorWC: the QR code window's controller. Here only its static members that
// read a vCard out of a QR code image and leave it as a temporary ".vcf" file for the
// vCard importer; the window itself comes with the interface.
//
// The file: in the "Temp" support folder of the database controller (legacy storage,
// the process's name), named "qr_extracted_" + seconds since 1970 with their fraction
// + ".vcf", holding the vCard text unchanged in UTF-8, written atomically. Nothing here
// removes such files.
//
// Threads: reading the image and calling the completion happen on the main queue; QR
// detection and file writing run on the global queue. Failures give no path (a failed
// write is logged); nothing is shown to the user.

#include "basis/tasks/Task.h"

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

namespace zentact {

class QRCodeGeneratorWC {
public:
  // Returns at once; the completion runs exactly once on the main queue, with the path
  // of the written file or none.
  static void detectAndExtractVCFFromImagePath(
      const QString& imagePath, std::function<void(std::optional<QString>)> completion);
  // On the main queue: the image at the path, its vCard QR code written to a file.
  static basis::Task<std::optional<QString>> detectAndExtractVCF(QString imagePath);
  // Off the caller's queue: the first QR message holding a vCard, written to a file.
  static basis::Task<std::optional<QString>> extractVCardFile(QImage image);
  static basis::Task<std::optional<QString>> saveVCardToTemporaryFile(QString vCardText);
};

} // namespace zentact

#pragma once
// QR codes: making one from text and finding the codes in a bitmap.
//
// qrCodeImage() encodes UTF-8 bytes (libqrencode, byte mode) into a square image of
// black modules on white with a quiet zone of four modules. detectQRCodeMessages()
// scans a bitmap (zbar, QR codes only) and returns the message of each code found, in
// the scanner's order, leaving out codes without a message.
//
// Thread-safety: pure functions; any thread, any number at once.

#include <QByteArray>
#include <QImage>
#include <QStringList>

#include <optional>

namespace capture {

enum class QRErrorCorrection { low, medium, quartile, high };

// How hard the detector looks: `high` also scans a sharpened, enlarged copy when the
// plain scan finds nothing (slower, finds small or blurred codes).
enum class QRDetectorAccuracy { low, high };

// None when the text does not fit in a QR code. `side` is the image's width and height
// in pixels (at least the code's module count plus the quiet zone; rounded down to a
// whole number of pixels per module).
std::optional<QImage> qrCodeImage(const QByteArray& text, QRErrorCorrection correction, int side);

QStringList detectQRCodeMessages(const QImage& image, QRDetectorAccuracy accuracy);

} // namespace capture

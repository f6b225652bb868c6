#pragma once
// The numbers of a card field's kind and label, as stored with the field. A label is a
// base label in its low 12 bits plus the work, home and other modifier bits.

#include <cstdint>

namespace zentact {

enum class FieldType : int {
  address = 0,
  email = 4,
  instantMessage = 7,
  phone = 18,
  url = 21,
};

using FieldLabelType = std::uint32_t;

namespace FieldLabel {
inline constexpr FieldLabelType kBaseMask = 4095;
inline constexpr FieldLabelType kWork = 4096;
inline constexpr FieldLabelType kHome = 8192;
inline constexpr FieldLabelType kOther = 16384;
inline constexpr FieldLabelType kModifierMask = kWork | kHome | kOther;

// Base labels of phone fields.
inline constexpr FieldLabelType kPhoneNone = 0;
inline constexpr FieldLabelType kPhoneText = 1;
inline constexpr FieldLabelType kPhoneFax = 2;
inline constexpr FieldLabelType kPhoneMobile = 3;
inline constexpr FieldLabelType kPhoneVideo = 4;
inline constexpr FieldLabelType kPhonePager = 5;
inline constexpr FieldLabelType kPhoneTTY = 6;
inline constexpr FieldLabelType kPhoneIPhone = 7;
inline constexpr FieldLabelType kPhoneMain = 8;
inline constexpr FieldLabelType kPhoneCar = 9;
inline constexpr FieldLabelType kPhoneAssistant = 10;
inline constexpr FieldLabelType kPhoneCallback = 11;
inline constexpr FieldLabelType kPhoneLine2 = 12;

// Base labels of instant-message fields: the service.
inline constexpr FieldLabelType kIMAIM = 1;
inline constexpr FieldLabelType kIMJabber = 2;
inline constexpr FieldLabelType kIMMSN = 3;
inline constexpr FieldLabelType kIMYahoo = 4;
inline constexpr FieldLabelType kIMICQ = 5;
inline constexpr FieldLabelType kIMGoogleTalk = 6;
inline constexpr FieldLabelType kIMSkype = 7;
inline constexpr FieldLabelType kIMQQ = 8;
inline constexpr FieldLabelType kIMGaduGadu = 9;
inline constexpr FieldLabelType kIMFacebook = 10;
inline constexpr FieldLabelType kIMWhatsApp = 11;
inline constexpr FieldLabelType kIMTikTok = 12;
inline constexpr FieldLabelType kIMTelegram = 100;
inline constexpr FieldLabelType kIMSignal = 101;
inline constexpr FieldLabelType kIMMicrosoftTeams = 102;

// A URL field's home page.
inline constexpr FieldLabelType kURLHomePage = 1;
} // namespace FieldLabel

} // namespace zentact

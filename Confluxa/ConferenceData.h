#pragma once
// ConferenceData: one detected online meeting, its link and its service. An immutable
// value; the detector makes them, callers keep, compare, archive and open them.
//
// The link itself is private: callers reach it through joiningURL() (the link that joins
// the meeting for a signed-in account, or with the service's own application scheme),
// the JSON and archive forms and description().
//
// Stored forms: JSON {"url": <absolute link>, "type": <number>} and a keyed archive of
// class "ConferenceData" with "url" (an NSURL object) and "type" (an integer). A type
// number that is not known reads as `zoom` from JSON and as `unknown` from an archive.
//
// Thread-safety: a plain immutable value, shared freely between threads. joiningURL()
// asks the process's os::Workspace, which any thread may do.

#include "basis/url/Url.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace basis {
enum class TextEncoding : int;
}

namespace zentact {

class ConferenceData {
public:
  // Stored and exchanged as the number; 0 to 47.
  enum class ConferenceType : int {
    zoom = 0,
    googleMeet,
    webex,
    teams,
    faceTime,
    goToMeeting,
    goToWebinar,
    chime,
    gatherTown,
    around,
    blueJeans,
    coScreen,
    bigBlueButton,
    doxy,
    highFive,
    jitsi,
    lifesize,
    net2Phone,
    ringCentral,
    riverside,
    simplePractice,
    skype,
    startMeeting,
    starLeaf,
    theranest,
    uberConference,
    vidyocloud,
    vonage,
    voov,
    vowel,
    whereby,
    yourCircuit,
    huawei,
    appleEvent,
    unknown, // 34: no service; what an archive with an unknown type number reads as
    threeCX,
    blackboard,
    hopin,
    miTeam,
    workplace,
    psychologyToday,
    granola,
    kMeet,
    eightByEight,
    signal,
    yandexTelemost,
    feishu,
    dingTalk, // 47
  };
  static constexpr int kConferenceTypeCount = 48;

  // None outside 0 to 47.
  static std::optional<ConferenceType> typeFromRawValue(long long rawValue);
  static int rawValue(ConferenceType type) { return static_cast<int>(type); }
  // Every case in raw-value order.
  static const QList<ConferenceType>& allCases();
  // The label of the join action, to be localized by the caller ("(null)" for unknown).
  static QString joinStringToLocalize(ConferenceType type);

  ConferenceData(basis::Url url, ConferenceType type);

  ConferenceType type() const { return type_; }

  // The link that joins the meeting. With `usingAppScheme`, a Teams or Zoom link becomes
  // the service application's link when an application is registered for its scheme
  // (and never gains the account); otherwise a non-empty account is added as the query
  // item "authuser" (not for Feishu and DingTalk). Any step that cannot be carried out
  // gives the stored link.
  basis::Url joiningURL(const QString& authUser, bool usingAppScheme) const;

  // Same link (URL equality) and same type.
  bool operator==(const ConferenceData& other) const;
  bool operator!=(const ConferenceData& other) const { return !(*this == other); }

  // "<ConferenceData: 0x…>; url:<link>, type: <number>".
  QString description() const;

  // JSON. Decoding throws basis::JsonException for text that is no JSON or a member that
  // is missing or of the wrong kind (the link must parse); an unknown type number gives zoom.
  QByteArray jsonData() const;
  std::optional<QString> jsonString() const;
  static ConferenceData fromJsonData(const QByteArray& data);
  // The text converted with the encoding (no lossy conversion); a text the encoding
  // cannot hold throws basis::ErrorException with domain "JSONDecoding", code 0.
  static ConferenceData fromJsonString(const QString& json, basis::TextEncoding encoding);

  // Keyed archive. Reading never fails for a ConferenceData root: a missing link becomes
  // kPlaceholderURL and an unknown type `unknown`; data that holds no archive of this
  // class throws basis::ArchiveException.
  QByteArray archivedData() const;
  static ConferenceData fromArchivedData(const QByteArray& data);
  static const QString kPlaceholderURL;

  // Registers "ConferenceData" (and "NSURL" when nothing has) with the shared archive
  // registry; archivedData() and fromArchivedData() call it themselves.
  static void registerArchiveClasses();

private:
  friend struct ConferenceDataArchiving;
  basis::Url url_;
  ConferenceType type_;
};

} // namespace zentact

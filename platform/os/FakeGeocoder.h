#pragma once
// os::FakeGeocoder: a Geocoder whose answers a test scripts, per address text (a
// dictionary is answered for addressTextFromDictionary() of it), and which records
// what it was asked.
//
// A request completes on the queue given to the constructor (the global queue when
// none) as soon as it is made, unless holdRequests(true): held requests complete only
// through completeHeld() or cancelGeocode(). An address without a scripted answer finds
// nothing (geocodeFoundNoResult).
//
// Thread-safety: every member may be called from any thread (one lock).

#include "os/Geocoder.h"

#include "basis/dispatch/DispatchQueue.h"

#include <QHash>
#include <mutex>

namespace os {

class FakeGeocoder final : public Geocoder {
public:
  struct Answer {
    QList<Placemark> placemarks;
    std::optional<basis::Error> error;
  };

  explicit FakeGeocoder(basis::DispatchQueue queue = basis::DispatchQueue::global());

  void setAnswer(const QString& address, Answer answer);
  void holdRequests(bool hold);
  // Completes the held requests, oldest first; returns how many.
  int completeHeld();

  // Address texts asked for, in order (dictionaries as their text).
  QStringList requests() const;
  int cancelCount() const;
  int heldCount() const;

  void geocodeAddressString(const QString& address, const std::optional<QString>& preferredLocale,
                            Completion completion) override;
  void geocodeAddressDictionary(const basis::Value::Dictionary& address,
                                Completion completion) override;
  void cancelGeocode() override;

  // A placemark of a city with coordinates, as a test scripts one.
  static Placemark cityPlacemark(const QString& city, const QString& isoCountryCode,
                                 double latitude, double longitude);

private:
  void request(const QString& address, Completion completion);

  basis::DispatchQueue queue_;
  mutable std::mutex mutex_;
  QHash<QString, Answer> answers_;
  bool hold_ = false;
  QList<std::pair<QString, Completion>> held_;
  QStringList requests_;
  int cancels_ = 0;
};

} // namespace os

#include "os/FakeGeocoder.h"

namespace os {

FakeGeocoder::FakeGeocoder(basis::DispatchQueue queue) : queue_(std::move(queue)) {}

void FakeGeocoder::setAnswer(const QString& address, Answer answer) {
  std::lock_guard lock(mutex_);
  answers_.insert(address, std::move(answer));
}

void FakeGeocoder::holdRequests(bool hold) {
  std::lock_guard lock(mutex_);
  hold_ = hold;
}

int FakeGeocoder::completeHeld() {
  QList<std::pair<QString, Completion>> held;
  QHash<QString, Answer> answers;
  {
    std::lock_guard lock(mutex_);
    held.swap(held_);
    answers = answers_;
  }
  for (auto& [address, completion] : held) {
    const auto answer = answers.constFind(address);
    Answer reply = answer != answers.constEnd()
                       ? *answer
                       : Answer{{}, makeGeocoderError(GeocoderError::geocodeFoundNoResult)};
    queue_.async([completion = completion, reply] { completion(reply.placemarks, reply.error); });
  }
  return static_cast<int>(held.size());
}

QStringList FakeGeocoder::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int FakeGeocoder::cancelCount() const {
  std::lock_guard lock(mutex_);
  return cancels_;
}

int FakeGeocoder::heldCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(held_.size());
}

void FakeGeocoder::geocodeAddressString(const QString& address, const std::optional<QString>&,
                                        Completion completion) {
  request(address, std::move(completion));
}

void FakeGeocoder::geocodeAddressDictionary(const basis::Value::Dictionary& address,
                                            Completion completion) {
  request(addressTextFromDictionary(address), std::move(completion));
}

void FakeGeocoder::request(const QString& address, Completion completion) {
  {
    std::lock_guard lock(mutex_);
    requests_.append(address);
    if (hold_) {
      held_.append({address, std::move(completion)});
      return;
    }
  }
  {
    Answer reply;
    {
      std::lock_guard lock(mutex_);
      const auto answer = answers_.constFind(address);
      reply = answer != answers_.constEnd()
                  ? *answer
                  : Answer{{}, makeGeocoderError(GeocoderError::geocodeFoundNoResult)};
    }
    queue_.async([completion = completion, reply] { completion(reply.placemarks, reply.error); });
  }
}

void FakeGeocoder::cancelGeocode() {
  QList<std::pair<QString, Completion>> held;
  {
    std::lock_guard lock(mutex_);
    ++cancels_;
    held.swap(held_);
  }
  for (auto& [address, completion] : held)
    queue_.async([completion = completion] {
      completion({}, makeGeocoderError(GeocoderError::geocodeCanceled));
    });
}

Placemark FakeGeocoder::cityPlacemark(const QString& city, const QString& isoCountryCode,
                                      double latitude, double longitude) {
  Placemark placemark;
  placemark.location = GeoCoordinate{latitude, longitude};
  placemark.name = city;
  placemark.locality = city;
  placemark.isoCountryCode = isoCountryCode;
  GeoPostalAddress postal;
  postal.city = city;
  postal.isoCountryCode = isoCountryCode;
  placemark.postalAddress = postal;
  return placemark;
}

} // namespace os

#pragma once
// A short message shown as a desktop notification (banner and notification list),
// posted to the freedesktop notification service on the session bus. A notification
// whose title equals an earlier one of this process replaces it (through the service's
// replaces id), so repeating a title shows one notification. With withSound the
// desktop's message sound is asked for; otherwise sound is suppressed. Whether and how
// it shows is up to the desktop; without a notification service nothing is shown.
//
// Main thread only.

#include <QString>

namespace zentact {

class Toast {
public:
  struct LocalNotification {
    QString title;
    QString content;
    bool withSound = false;

    LocalNotification(QString title, QString content, bool withSound = false)
        : title(std::move(title)), content(std::move(content)), withSound(withSound) {}
    // Posts at once; no answer is waited for beyond the service's id.
    void show() const;
  };
};

} // namespace zentact

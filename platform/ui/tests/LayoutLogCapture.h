#pragma once
// Captures what the layout code logs, for the duration of a test.

#include "Logwell/Logwell.h"
#include "ui/layout/LayoutConstraint.h"

#include <vector>

class LayoutLogCapture {
public:
  LayoutLogCapture() : saved_(ui::LayoutConstraint::log()) {
    ui::LayoutConstraint::log() =
        zentact::Logwell([this](const QString& message, auto) { messages.push_back(message); });
  }
  ~LayoutLogCapture() { ui::LayoutConstraint::log() = saved_; }
  std::vector<QString> messages;

private:
  zentact::Logwell saved_;
};

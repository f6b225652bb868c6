#pragma once
// ui::Alert: a modal message with buttons over Qt's message box: a message, an
// informative text, a style (its icon), buttons in the order added (the first is the
// default, Return; one titled "Cancel" answers Escape), an optional "Do not show this
// message again" suppression check box and an optional accessory view (a view tree in
// its own host inside the box).
//
// runModal answers kAlertFirstButtonReturn + the index of the pressed button;
// beginSheetModal shows the alert for a window and calls the handler with that answer
// (here the box is window-modal over the window's widget, run to its end).
//
// Main thread only; needs a QApplication (throws basis::Exception without one).

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace ui {

class View;
class Window;

class Alert {
public:
  enum class Style { warning, informational, critical };

  Alert();
  ~Alert();
  Alert(const Alert&) = delete;
  Alert& operator=(const Alert&) = delete;

  QString messageText() const { return messageText_; }
  void setMessageText(const QString& text) { messageText_ = text; }
  QString informativeText() const { return informativeText_; }
  void setInformativeText(const QString& text) { informativeText_ = text; }
  Style alertStyle() const { return style_; }
  void setAlertStyle(Style style) { style_ = style; }
  // Adds a button and answers its index.
  int addButton(const QString& title);
  const QStringList& buttonTitles() const { return buttons_; }

  bool showsSuppressionButton() const { return showsSuppression_; }
  void setShowsSuppressionButton(bool shows) { showsSuppression_ = shows; }
  // Whether the suppression check box was checked when the alert ended.
  bool isSuppressed() const { return suppressed_; }
  void setSuppressed(bool suppressed) { suppressed_ = suppressed; }
  QString suppressionTitle() const { return suppressionTitle_; }
  void setSuppressionTitle(const QString& title) { suppressionTitle_ = title; }

  std::shared_ptr<View> accessoryView() const { return accessory_; }
  void setAccessoryView(std::shared_ptr<View> view) { accessory_ = std::move(view); }

  long runModal();
  void beginSheetModal(Window& window, std::function<void(long response)> handler);

private:
  long run(QWidget* parent);

  QString messageText_;
  QString informativeText_;
  Style style_ = Style::warning;
  QStringList buttons_;
  bool showsSuppression_ = false;
  bool suppressed_ = false;
  QString suppressionTitle_;
  std::shared_ptr<View> accessory_;
};

} // namespace ui

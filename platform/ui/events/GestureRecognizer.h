#pragma once
// ui::GestureRecognizer: watches the left-button mouse events of the view it is attached
// to (View::addGestureRecognizer) and turns a sequence of them into a gesture with
// states, telling its action at each step.
//
// Delivery: when a press lands on a view, the recognizers of that view and of its
// ancestors (the view's own first, then outwards; enabled ones only) get the press, and
// those that got it get the drags and the release that follow, each before the view that
// got the press. The view gets its events all the same: a recognizer neither delays nor
// swallows them. A view that tracks a press in its own nested loop takes the drags and
// the release from the window's queue, so its recognizers see only the press.
//
// States: a recognizer waits in `possible`; a continuous gesture goes `began`, then
// `changed` any number of times, and ends `ended` (the release) or `cancelled`
// (disabling the recognizer or removing it from its view during the gesture); a
// sequence that never became a gesture ends `failed`. The action runs on every change to
// began, changed, ended and cancelled. The next press puts the recognizer back to
// `possible` (reset()) before it looks at the press.
//
// Main thread only. The view owns its recognizers; a recognizer knows its view without
// holding it.

#include "ui/events/Event.h"

#include <QPointF>

#include <functional>
#include <optional>

namespace ui {

class View;

class GestureRecognizer {
public:
  enum class State { possible, began, changed, ended, cancelled, failed };
  using Action = std::function<void(GestureRecognizer&)>;

  explicit GestureRecognizer(Action action = {});
  virtual ~GestureRecognizer();
  GestureRecognizer(const GestureRecognizer&) = delete;
  GestureRecognizer& operator=(const GestureRecognizer&) = delete;

  // The view it is attached to; nullptr before it is attached and after it is removed.
  View* view() const { return view_; }
  State state() const { return state_; }
  void setAction(Action action) { action_ = std::move(action); }
  bool isEnabled() const { return enabled_; }
  // Off: no more events reach it, and a running gesture is cancelled.
  void setEnabled(bool enabled);

  // Where the latest event it saw happened, in the view's coordinates (nullptr: the
  // window's base coordinates); the origin before it saw any.
  QPointF locationInView(const View* view) const;

  // The events, as delivered above. The base class only remembers the event.
  virtual void mouseDown(const Event& event);
  virtual void mouseDragged(const Event& event);
  virtual void mouseUp(const Event& event);
  // Back to `possible` with no gesture in progress; subclasses forget their own state
  // too.
  virtual void reset();

protected:
  // Moves to a state and tells the action when the state is one it hears of.
  void setState(State state);
  bool isInGesture() const { return state_ == State::began || state_ == State::changed; }

private:
  friend class View;
  // Attaches (a view) or detaches (nullptr; cancelling a running gesture).
  void setView(View* view);
  void remember(const Event& event);

  View* view_ = nullptr;
  Action action_;
  State state_ = State::possible;
  bool enabled_ = true;
  std::optional<Event> latest_;
};

// A drag: it begins at the first drag that moves away from the press, changes with
// every drag after that, and ends with the release; a press released without moving
// fails.
class PanGestureRecognizer : public GestureRecognizer {
public:
  using GestureRecognizer::GestureRecognizer;

  // How far the pointer moved since the press (or since setTranslation), in the view's
  // coordinates (nullptr: the window's).
  QPointF translationInView(const View* view) const;
  // Makes the translation read `translation` in that view's coordinates now.
  void setTranslation(const QPointF& translation, const View* view);

  void mouseDown(const Event& event) override;
  void mouseDragged(const Event& event) override;
  void mouseUp(const Event& event) override;
  void reset() override;

private:
  // The press in window coordinates, moved by setTranslation.
  QPointF origin_;
  bool pressed_ = false;
};

} // namespace ui

#include "ui/window/ViewController.h"

#include "ui/view/View.h"
#include "ui/window/Window.h"

#include <algorithm>

namespace ui {

ViewController::~ViewController() {
  for (const auto& child : children_) child->parent_ = nullptr;
  if (view_ && view_->Responder::nextResponder() == this) view_->setNextResponder(nullptr);
}

std::shared_ptr<View> ViewController::view() {
  if (!view_) {
    loadView();
    if (!view_) setView(std::make_shared<View>());
    viewDidLoad();
  }
  return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
  if (view_ && view_->Responder::nextResponder() == this) view_->setNextResponder(nullptr);
  view_ = std::move(view);
  // The controller answers between its view and the view's superview.
  if (view_) view_->setNextResponder(this);
}

Responder* ViewController::nextResponder() const {
  if (Responder* next = Responder::nextResponder()) return next;
  if (!view_) return nullptr;
  if (View* superview = view_->superview()) return superview;
  return view_->window();
}

void ViewController::loadView() {
  setView(std::make_shared<View>());
}

void ViewController::addChild(std::shared_ptr<ViewController> child) {
  if (!child || child.get() == this) return;
  child->removeFromParent();
  child->parent_ = this;
  children_.push_back(std::move(child));
}

void ViewController::removeFromParent() {
  ViewController* parent = parent_;
  if (!parent) return;
  parent_ = nullptr;
  auto& siblings = parent->children_;
  siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                [this](const auto& c) { return c.get() == this; }),
                 siblings.end());
}

WindowController::WindowController(std::shared_ptr<Window> window) : window_(std::move(window)) {}

WindowController::~WindowController() = default;

void WindowController::showWindow() {
  if (window_) window_->makeKeyAndOrderFront();
}

void WindowController::close() {
  if (window_) window_->close();
}

void WindowController::setContentViewController(std::shared_ptr<ViewController> controller) {
  const bool visible = window_ && window_->isVisible();
  if (content_ && visible) content_->viewWillDisappear();
  auto previous = std::move(content_);
  content_ = std::move(controller);
  if (content_ && visible) content_->viewWillAppear();
  if (window_) window_->setContentView(content_ ? content_->view() : std::make_shared<View>());
  if (previous && visible) previous->viewDidDisappear();
  if (content_ && visible) content_->viewDidAppear();
}

void WindowController::setWindowFrameAutosaveName(const QString& name) {
  if (window_) window_->setFrameAutosaveName(name);
}

QString WindowController::windowFrameAutosaveName() const {
  return window_ ? window_->frameAutosaveName() : QString();
}

} // namespace ui

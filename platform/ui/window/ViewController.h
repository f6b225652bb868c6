#pragma once
// ui::ViewController and ui::WindowController: the controllers of a view and of a
// window. A view controller makes its view on first use (loadView, then viewDidLoad,
// once) and is told when the view appears and disappears in a window; it may hold
// child controllers. A window controller holds its window, shows it, and puts a view
// controller's view in it as the content view.
//
// Main thread only. Controllers hold their views and children; a child knows its
// parent without holding it.

#include "ui/responder/Responder.h"

#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

namespace ui {

class View;
class Window;

class ViewController : public std::enable_shared_from_this<ViewController>, public Responder {
public:
  ViewController() = default;
  virtual ~ViewController();
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // The view, made by loadView on first use.
  std::shared_ptr<View> view();
  bool isViewLoaded() const { return view_ != nullptr; }
  // The controller becomes the view's next responder.
  void setView(std::shared_ptr<View> view);
  // The view's superview (or window), unless set otherwise.
  Responder* nextResponder() const override;
  // Makes the view; the default makes a plain view. Call setView in an override.
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear() {}
  virtual void viewDidAppear() {}
  virtual void viewWillDisappear() {}
  virtual void viewDidDisappear() {}

  QString title() const { return title_; }
  void setTitle(const QString& title) { title_ = title; }
  QSizeF preferredContentSize() const { return preferredContentSize_; }
  void setPreferredContentSize(const QSizeF& size) { preferredContentSize_ = size; }

  void addChild(std::shared_ptr<ViewController> child);
  void removeFromParent();
  ViewController* parent() const { return parent_; }
  const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }

private:
  std::shared_ptr<View> view_;
  QString title_;
  QSizeF preferredContentSize_;
  ViewController* parent_ = nullptr;
  std::vector<std::shared_ptr<ViewController>> children_;
};

class WindowController {
public:
  explicit WindowController(std::shared_ptr<Window> window);
  virtual ~WindowController();
  WindowController(const WindowController&) = delete;
  WindowController& operator=(const WindowController&) = delete;

  Window* window() const { return window_.get(); }
  // Key and front.
  void showWindow();
  void close();
  // The view controller whose view is the window's content view; the previous one's
  // view disappears, the new one's appears (when the window is visible).
  void setContentViewController(std::shared_ptr<ViewController> controller);
  ViewController* contentViewController() const { return content_.get(); }
  void setWindowFrameAutosaveName(const QString& name);
  QString windowFrameAutosaveName() const;

private:
  std::shared_ptr<Window> window_;
  std::shared_ptr<ViewController> content_;
};

} // namespace ui

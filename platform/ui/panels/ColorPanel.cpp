#include "ui/panels/ColorPanel.h"

#include "ui/controls/ColorWell.h"
#include "ui/responder/Responder.h"

#include <QColorDialog>

#include <algorithm>

namespace ui {

namespace {
ColorPanel*& sharedPanel() {
  static ColorPanel* panel = nullptr;
  return panel;
}
} // namespace

ColorPanel& ColorPanel::shared() {
  ColorPanel*& panel = sharedPanel();
  // Left to the end of the program on purpose: wells and the dialog refer to it.
  if (!panel) panel = new ColorPanel();
  return *panel;
}

bool ColorPanel::sharedColorPanelExists() {
  return sharedPanel() != nullptr;
}

ColorPanel::ColorPanel() = default;

ColorPanel::~ColorPanel() = default;

QColorDialog& ColorPanel::dialog() {
  if (!dialog_) {
    dialog_ = std::make_unique<QColorDialog>(color_);
    dialog_->setOption(QColorDialog::NoButtons, true);
    dialog_->setOption(QColorDialog::ShowAlphaChannel, showsAlpha_);
    dialog_->setWindowTitle(QStringLiteral("Colors"));
    QObject::connect(dialog_.get(), &QColorDialog::currentColorChanged,
                     [this](const QColor& color) {
                       if (!picking_ && color != color_) setColor(color);
                     });
  }
  return *dialog_;
}

void ColorPanel::show(const QColor& color) {
  color_ = color;
  if (dialog_ && dialog_->currentColor() != color) {
    picking_ = true;
    dialog_->setCurrentColor(color);
    picking_ = false;
  }
}

void ColorPanel::setColor(const QColor& color) {
  show(color);
  if (active_.empty()) {
    ApplicationResponder::shared().sendAction(QString::fromLatin1(kChangeColorAction), nullptr,
                                              this);
    return;
  }
  // A well may deactivate others while it takes the colour.
  const std::vector<ColorWell*> wells = active_;
  for (ColorWell* well : wells)
    if (std::find(active_.begin(), active_.end(), well) != active_.end())
      well->takeColorFromPanel(color);
}

void ColorPanel::setShowsAlpha(bool shows) {
  showsAlpha_ = shows;
  if (dialog_) dialog_->setOption(QColorDialog::ShowAlphaChannel, shows);
}

void ColorPanel::orderFront() {
  dialog().show();
}

void ColorPanel::close() {
  if (dialog_) dialog_->hide();
}

bool ColorPanel::isVisible() const {
  return dialog_ && dialog_->isVisible();
}

void ColorPanel::wellActivated(ColorWell& well, bool exclusive) {
  if (exclusive) {
    const std::vector<ColorWell*> others = active_;
    for (ColorWell* other : others)
      if (other != &well) other->deactivate();
  }
  if (std::find(active_.begin(), active_.end(), &well) == active_.end()) active_.push_back(&well);
  show(well.color());
}

void ColorPanel::wellDeactivated(ColorWell& well) {
  active_.erase(std::remove(active_.begin(), active_.end(), &well), active_.end());
}

} // namespace ui

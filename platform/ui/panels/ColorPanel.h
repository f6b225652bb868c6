#pragma once
// ui::ColorPanel: the application's one colour panel, Qt's colour dialog shown without
// modality. The colour the user picks goes to every active colour well, each of which
// takes it and sends its action; with no well active it goes along the responder chain
// as the "changeColor:" action (the panel as sender). setColor does what a pick does,
// so tests and scripts pick through it.
//
// Main thread only; the panel is made on first use and lives until the program ends.

#include <QColor>

#include <memory>
#include <vector>

class QColorDialog;

namespace ui {

class ColorWell;

inline constexpr const char* kChangeColorAction = "changeColor:";

class ColorPanel {
public:
  static ColorPanel& shared();
  static bool sharedColorPanelExists();
  ~ColorPanel();
  ColorPanel(const ColorPanel&) = delete;
  ColorPanel& operator=(const ColorPanel&) = delete;

  QColor color() const { return color_; }
  // A pick: the dialog shows the colour and the active wells (or the chain) take it.
  void setColor(const QColor& color);
  bool showsAlpha() const { return showsAlpha_; }
  void setShowsAlpha(bool shows);
  void orderFront();
  void close();
  bool isVisible() const;

  // Kept by the wells as they activate and deactivate.
  const std::vector<ColorWell*>& activeWells() const { return active_; }
  void wellActivated(ColorWell& well, bool exclusive);
  void wellDeactivated(ColorWell& well);

private:
  ColorPanel();
  // The colour as the panel shows it, without telling anyone.
  void show(const QColor& color);
  QColorDialog& dialog();
  std::unique_ptr<QColorDialog> dialog_;
  QColor color_{Qt::white};
  bool showsAlpha_ = false;
  bool picking_ = false;
  std::vector<ColorWell*> active_;
};

} // namespace ui

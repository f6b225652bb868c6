#include "ColorPalette.h"

#include "ZentactModel/Shared/Utilities/ThemeManager.h"

#include <cmath>
#include <mutex>

namespace zentact::ColorPalette {

namespace {

QColor rgb(float r, float g, float b) {
  return QColor::fromRgbF(r, g, b);
}
QColor rgb255(int r, int g, int b) {
  return rgb(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
             static_cast<float>(b) / 255.0f);
}
QColor grey(float white) {
  return rgb(white, white, white);
}
QColor withAlpha(QColor c, float alpha) {
  c.setAlphaF(alpha);
  return c;
}
// x blended with y by the fraction f.
QColor blend(const QColor& x, const QColor& y, float f) {
  const auto mix = [f](float a, float b) { return a * (1 - f) + b * f; };
  return QColor::fromRgbF(mix(x.redF(), y.redF()), mix(x.greenF(), y.greenF()),
                          mix(x.blueF(), y.blueF()), mix(x.alphaF(), y.alphaF()));
}
const QColor kWhite = rgb(1, 1, 1);
const QColor kBlack = rgb(0, 0, 0);

QColor brand(bool dark) {
  return dark ? rgb255(92, 164, 246) : rgb255(75, 150, 237);
}
QColor strongIconTint(bool dark) {
  return dark ? rgb(0.7538782f, 0.75058377f, 0.8f) : rgb(0.48f, 0.5f, 0.54f);
}
QColor textTintStrong(bool dark) {
  return dark ? rgb(0.9096149f, 0.924314f, 0.9496315f) : rgb(0.28141278f, 0.2942043f, 0.35496387f);
}
QColor sourceListPanel(bool dark) {
  return dark ? rgb(0.13031054f, 0.12529871f, 0.14255932f)
              : rgb(242.0f / 255, 0.94901973f, 0.94901973f);
}
QColor mainContent(bool dark) {
  return dark ? rgb(0.165607f, 0.16059351f, 0.17786616f) : kWhite;
}

// Half away from zero, at one decimal place.
double roundedToOnePlace(double value) {
  return std::round(value * 10.0) / 10.0;
}

bool isSystemBlueAccent(const QColor& c) {
  return c.blueF() == 1.0f && c.redF() <= 0.1f && c.greenF() <= 0.5f;
}

// The system's blue and graphite accents give way to the brand colour.
QColor effectiveAccent(const PaletteEnvironment& e) {
  if (!e.accentInDeviceRGB) return brand(e.dark);
  const QColor& c = *e.accentInDeviceRGB;
  if (isSystemBlueAccent(c)) return brand(e.dark);
  if (roundedToOnePlace(c.redF()) == 0.6 && roundedToOnePlace(c.greenF()) == 0.6 &&
      roundedToOnePlace(c.blueF()) == 0.6)
    return brand(e.dark);
  return c;
}

QColor controlBackground(const PaletteEnvironment& e) {
  if (!e.accentInDeviceRGB) return withAlpha(e.accent, 0.7f);
  const QColor& c = *e.accentInDeviceRGB;
  if (isSystemBlueAccent(c)) return withAlpha(brand(e.dark), 0.75f);
  if (c.greenF() >= 0.7f) return withAlpha(e.accent, 0.8f);
  if (c.redF() >= 0.7f) return withAlpha(e.accent, 0.65f);
  return withAlpha(e.accent, 0.7f);
}

QColor tableSelection(const PaletteEnvironment& e, float alpha) {
  if (e.applicationActive) return withAlpha(effectiveAccent(e), alpha);
  return e.dark ? rgb(0.11097301f, 0.10943439f, 0.11058836f)
                : rgb(0.8768742f, 0.8647165f, 0.8738348f);
}

std::mutex& bindingMutex() {
  static std::mutex mutex;
  return mutex;
}
std::shared_ptr<SystemColors>& boundColors() {
  static std::shared_ptr<SystemColors> colors;
  return colors;
}

} // namespace

void setSystemColors(std::shared_ptr<SystemColors> colors) {
  std::lock_guard lock(bindingMutex());
  boundColors() = std::move(colors);
}

PaletteEnvironment current() {
  std::shared_ptr<SystemColors> colors;
  {
    std::lock_guard lock(bindingMutex());
    colors = boundColors();
  }
  if (!colors) qFatal("Colour palette used before the application bound its system colours");
  return {ThemeManager::shared().isAppearanceDark(),
          colors->accessibilityDisplayShouldIncreaseContrast(),
          colors->isApplicationActive(),
          colors->controlAccentColor(),
          colors->controlAccentColorInDeviceRGB(),
          colors->systemOrangeColor(),
          colors->secondaryLabelColor(),
          colors->lightGrayColor()};
}

QColor color(Name name, const PaletteEnvironment& e) {
  const bool d = e.dark;
  const bool hc = e.highContrast;
  const auto pair = [d](const QColor& light, const QColor& dark) { return d ? dark : light; };
  const QColor s = strongIconTint(d);
  switch (name) {
    case Name::anyPanelBackgroundColor:
      return pair(grey(0.999f), rgb255(35, 36, 37));
    case Name::brandPrimaryColor:
      return brand(d);
    case Name::brandPrimaryPressedColor:
      return pair(rgb(0.25387955f, 0.5077591f, 0.8022593f),
                  rgb(0.317596f, 0.56614935f, 0.8492241f));
    case Name::iconTintVeryStrong:
      return pair(rgb(0.38f, 0.4f, 0.43f), rgb(0.8467056f, 0.84300554f, 0.8985066f));
    case Name::iconTintStrong:
      return s;
    case Name::iconTintMedium:
      return d ? blend(s, kBlack, 0.2f) : rgb(0.58f, 0.6f, 0.64f);
    case Name::iconTintMediumLight:
      return d ? blend(s, kBlack, 0.3f) : hc ? blend(s, kWhite, 0.35f) : rgb(0.66f, 0.69f, 0.73f);
    case Name::iconTintLight:
      return d    ? blend(s, kBlack, 0.5f)
             : hc ? blend(s, kWhite, 0.5f)
                  : rgb(0.7150475f, 0.72986275f, 0.7511353f);
    case Name::iconTintVeryLight:
      return d ? blend(s, kBlack, 0.5f) : hc ? blend(s, kWhite, 0.5f) : rgb(0.87f, 0.88f, 0.9f);
    case Name::iconTintSuperLight:
      return d ? blend(s, kBlack, 0.7f) : hc ? blend(s, kWhite, 0.7f) : rgb(0.94f, 0.95f, 0.96f);
    case Name::iconTintMouseOverLight:
      return d ? blend(s, kBlack, 0.8f) : rgb(0.94f, 0.95f, 0.96f);
    case Name::iconTintPlaceholderLarge:
      return d ? blend(s, kBlack, 0.73f) : rgb(0.87f, 0.88f, 0.9f);
    case Name::textTintStrong:
    case Name::scrollGuideLiveScrollingColor:
      return textTintStrong(d);
    case Name::textTintMedium:
      if (d) return rgb(0.4713605f, 0.4809998f, 0.5f);
      return hc ? rgb(0.46011838f, 0.46819687f, 0.5058401f) : rgb255(139, 141, 152);
    case Name::textTintMediumLight:
      if (d) return rgb(0.20151228f, 0.2144717f, 0.23151517f);
      return hc ? rgb255(139, 141, 152) : rgb(0.71070683f, 0.723185f, 0.7813294f);
    case Name::textTintLight:
      return pair(rgb255(207, 209, 219), rgb(0.13773248f, 0.13906397f, 0.14695786f));
    case Name::textTintWhiteOrBlack:
    case Name::windowTintWhiteOrBlack:
      return pair(kWhite, kBlack);
    case Name::windowTintStrong:
      return pair(rgb(0.8557282f, 0.87315917f, 0.945594f),
                  rgb(0.45701492f, 0.4794503f, 0.57735556f));
    case Name::windowTintMedium:
      return pair(rgb(0.8905172f, 0.89744025f, 0.9284571f),
                  rgb(0.38284543f, 0.3895672f, 0.42088857f));
    case Name::windowTintMediumLight:
      return pair(rgb(0.9112531f, 0.91814286f, 0.9524304f),
                  rgb(0.2656266f, 0.27029032f, 0.29202178f));
    case Name::windowTintLight:
      return pair(rgb(0.9626655f, 0.9626655f, 0.96947616f),
                  rgb(0.16598228f, 0.1690732f, 0.17834596f));
    case Name::windowTintLightest:
      return pair(rgb(0.97955626f, 0.9831328f, 0.98657495f),
                  rgb(0.16598228f, 0.1690732f, 0.17834596f));
    case Name::secondaryViewTintColor:
      return pair(rgb(0.932543f, 0.93670183f, 0.9474278f),
                  rgb(0.20151228f, 0.2144717f, 0.23151517f));
    case Name::secondaryViewTintDarkerColor:
      return pair(rgb(0.90631354f, 0.90950704f, 0.92f), rgb(0.17408127f, 0.18527658f, 0.2f));
    case Name::sourceListPanelBackgroundColor:
    case Name::setupAssistantLeftGradientTop:
      return sourceListPanel(d);
    case Name::setupAssistantLeftGradientBottom:
      return withAlpha(sourceListPanel(d), 0.75f);
    case Name::sourceListSelectionColor:
      return pair(grey(0.91372555f), rgb(0.20874628f, 0.2037313f, 0.22101462f));
    case Name::sourceListAccountNameColor:
      return pair(rgb(0.61568636f, 0.6156864f, 0.61568636f),
                  rgb(0.47541827f, 0.4703995f, 0.48771113f));
    case Name::sourceListSwitchOffColor:
    case Name::contactFastScrollIndexHighlightColor:
      return e.systemOrange;
    case Name::contactPhotoBgColor:
      return rgb(0.76864797f, 0.76861495f, 0.7772375f);
    case Name::contactPanelBackgroundColor:
    case Name::mainContentBackgroundColor:
      return mainContent(d);
    case Name::contactPinnedColor:
      return rgb(0.9760931f, 0.37583637f, 0.3422283f);
    case Name::contactMeColor:
      return pair(rgb(0.74117637f, 0.7411768f, 0.7497844f),
                  rgb(0.7647057f, 0.7647061f, 0.77331394f));
    case Name::contactFastScrollIndexSelectedColor:
      return pair(rgb(0.25387955f, 0.5077591f, 0.8022593f), kWhite);
    case Name::contactBirthdayColor:
      return rgb(0.71000004f, 0.389f, 0.87799996f);
    case Name::contactSectionTitleColor:
      return pair(grey(0.61568636f), rgb(0.6204855f, 0.6155209f, 0.6328121f));
    case Name::infoPanelNotesBackground:
      return pair(rgb(0.9607844f, 0.9607845f, 0.9607845f),
                  rgb(0.20874628f, 0.2037313f, 0.22101462f));
    case Name::infoPanelMyTagsTintColor:
      return pair(rgb(110.0f / 255, 110.0f / 255, 0.70564514f), rgb255(172, 163, 210));
    case Name::separatorLiveScrollingColor:
      return pair(rgb(0.48f, 0.5f, 0.54f), e.secondaryLabel);
    case Name::splitViewDividerColor:
      if (d) return hc ? kBlack : rgb(0.13031054f, 0.12529871f, 0.14255932f);
      return hc ? rgb255(190, 190, 190) : rgb(0.9607844f, 0.9607845f, 0.9607845f);
    case Name::scopeBarBackgroundColor:
      if (d)
        return hc ? rgb(0.16598228f, 0.1690732f, 0.17834596f)
                  : rgb(0.165607f, 0.16059351f, 0.17786616f);
      return hc ? rgb(0.9626655f, 0.9626655f, 0.96947616f) : kWhite;
    case Name::setupAssistantBackgroundColor:
      return pair(kWhite, rgb255(28, 30, 32));
    case Name::setupAssistantPrimaryButtonTextColor:
      return kWhite;
    case Name::setupAssistantPrimaryButtonBackgroundColor:
      return brand(d);
    case Name::setupAssistantSecondaryButtonBorderColor:
      return pair(withAlpha(e.lightGray, 0.35f), withAlpha(kWhite, 0.35f));
    case Name::effectiveAccentColor:
      return effectiveAccent(e);
    case Name::effectiveAccentColorForSelection:
      return withAlpha(effectiveAccent(e), d ? 0.04f : 0.06f);
    case Name::effectiveAccentColorForTableSelectionInActiveApp:
      return tableSelection(e, 0.5f);
    case Name::effectiveAccentColorForLightTableSelectionInActiveApp:
      return tableSelection(e, 0.85f);
    case Name::effectiveAccentColorForControlBackground:
      return controlBackground(e);
    case Name::effectiveAccentColorForControlBackgroundMouseOver:
      return withAlpha(controlBackground(e), 0.2f);
  }
  return {};
}

} // namespace zentact::ColorPalette

#pragma once
// Painting the layer model with QPainter: a layer's shadow, background, content,
// sublayers, border and mask, in that order, with its opacity, and with sublayers
// clipped to its rounded bounds when it masks to them. The painter's transform is the
// coordinate space the layer's position lies in (its superlayer's, or for a view's
// backing layer its view's); painting reads presentation values at the given media
// time, so running animations show.
//
// Shadows are drawn (unless the layer masks to its bounds, which clips them, as on the
// original platform) from the layer's shadow path or rounded shape (the outline of
// its background),
// blurred once offscreen and kept in a small cache keyed by shape and colour, so a
// window of many shadowed views repaints without blurring again. Masks composite an
// offscreen image of the layer with one of the mask layer.
//
// Main thread only (the layers' thread).

#include <QPainterPath>
#include <QRectF>

#include <functional>

class QPainter;

namespace zentact {
class Layer;
struct LayerState;
} // namespace zentact

namespace ui {

// The layer's rounded outline in its own coordinates (y up).
QPainterPath layerOutline(const zentact::LayerState& state, const QRectF& rect);

// Paints a layer and its sublayers, placed by its position, anchor point and
// transform in the painter's current space.
void paintLayer(QPainter& painter, zentact::Layer& layer, double mediaTime);

// Paints a layer whose rectangle is given (a view's backing layer: the view places it):
// shadow, background, content, then `inside` (the view's drawing and subviews, in the
// layer's space) and the sublayers, clipped when the layer masks to bounds, then the
// border. rect is the layer's bounds in the painter's space.
void paintLayerInRect(QPainter& painter, zentact::Layer& layer, const QRectF& rect,
                      double mediaTime, const std::function<void(QPainter&)>& inside);

// Drops the cached shadow images (tests and memory warnings).
void clearShadowCache();

} // namespace ui

#pragma once
// What the Qt backend's own files share about surfaces.

#include <QFont>
#include <QImage>
#include <QSize>

#include "platform/surface.h"

// The image a surface draws into; everything drawn so far is in it. The
// surface writes the pixels in place, so a shallow copy goes on seeing later
// drawing; QImage::copy() keeps a snapshot. Its pixels are device pixels and
// its device pixel ratio is the surface's scale.
const QImage& SurfaceImage(SurfaceHandle surface);
// A surface's size in logical pixels, the ones it is drawn in.
QSize SurfaceSize(SurfaceHandle surface);
// Device pixels per logical pixel: 1 unless SetSurfaceScale gave another.
double SurfaceScale(SurfaceHandle surface);
// Remakes the surface at another scale (the device pixel ratio of the screen
// that shows it), filled with fill: what was drawn is gone, so its window
// draws everything again. False when nothing changed.
bool SetSurfaceScale(SurfaceHandle surface, double scale, Colour fill);

// A window's kept surface of width by height (0 allowed), filled with fill.
SurfaceHandle CreateWindowSurface(int32_t width, int32_t height, Colour fill);
// Gives a window's surface a new size: its pixels stay top left and the new
// area is filled with fill. The handle stays the same, so the panes drawing
// on it keep it.
void ResizeWindowSurface(SurfaceHandle surface, int32_t width, int32_t height, Colour fill);

// Whether anything was drawn on the surface since the last call: a window
// that shows it then copies it to the screen again.
bool TakeSurfaceTouched(SurfaceHandle surface);

// A bitmap's pixels as an image; a null image for nothing.
QImage BitmapQImage(BitmapHandle bitmap);
// A bitmap's picture for a screen of that device pixel ratio: its device
// pixels, with the ratio set, so that it shows at the bitmap's logical size.
QImage BitmapQImageAt(BitmapHandle bitmap, double scale);

// The Qt font a font handle stands for; the application's font for nothing.
QFont QtFont(FontHandle font);

// The surfaces and bitmaps made and not yet destroyed or deleted, every kind
// together: a test sees with them that what a closed window held is gone.
int64_t LiveSurfaceCount();
int64_t LiveBitmapCount();

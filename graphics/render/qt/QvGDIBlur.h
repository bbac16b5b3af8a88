#pragma once
// Gaussian blur of an image by three box-blur passes per direction (the approximation SVG's
// feGaussianBlur allows): each pass keeps a running sum, so the cost is linear in the number of
// pixels for any deviation. Pixels outside the image count as transparent black.
#include <QImage>

// Blurs AImage (converted to premultiplied ARGB32) in place with the deviations in pixels; a
// deviation below 0.1 leaves that direction untouched.
void QvGDIBlur(QImage& AImage, double ADeviationX, double ADeviationY);

// A copy of AImage's alpha painted in AColor (its alpha multiplies the image's): the silhouette
// a drop shadow is made of.
QImage QvGDISilhouette(const QImage& AImage, const QColor& AColor);

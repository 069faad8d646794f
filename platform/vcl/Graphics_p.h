// The toolkit's side of the graphics: a bitmap's pixels are one of the toolkit's images.
#pragma once

#include "vcl/Graphics.h"

#include <QImage>

#include <utility>

// The toolkit's image under the name the public header gives a bitmap's pixels; it is a QImage in
// every respect.
class VclImage : public QImage {
public:
    using QImage::QImage;
    VclImage() = default;
    VclImage(const QImage& image) : QImage(image) {}
    VclImage(QImage&& image) : QImage(std::move(image)) {}
};

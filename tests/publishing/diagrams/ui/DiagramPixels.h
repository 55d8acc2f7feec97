#pragma once
// The colours the diagram tests find in painted images, as QImage::pixel gives them.

#include <QRgb>

namespace DiagramPixels {

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kGrey = 0xFF808080;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kYellow = 0xFFFFFF00;
constexpr QRgb kLime = 0xFF00FF00;

}  // namespace DiagramPixels

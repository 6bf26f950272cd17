/*
 * Computes the splash geometry, the moving bar and the main window's restored frame, scaling every
 * 96-DPI length with scaleLength.
 */
#include "shell/splash_layout.hpp"

#include <algorithm>

// Multiplies before dividing, so at 144 DPI a length of 440 becomes 440*144/96 = 660.
int scaleLength(int n, int dpi) { return dpi <= 0 ? n : n * dpi / 96; }

SplashLayout splashLayout(int dpi) {
  auto s = [dpi](int n) { return scaleLength(n, dpi); };
  SplashLayout l;
  l.width = s(440);
  l.height = s(270);
  int iconLeft = (l.width - s(56)) / 2;
  l.icon = {iconLeft, s(38), iconLeft + s(56), s(38) + s(56)};
  l.titleBand = {0, s(104), l.width, s(150)};
  l.statusBand = {0, s(152), l.width, s(186)};
  l.track = {s(90), s(208), l.width - s(90), s(212)};
  l.titleFontPx = s(26);
  l.statusFontPx = s(15);
  return l;
}

PixelRect splashBar(const PixelRect& track, long long elapsedMs) {
  long long trackWidth = track.width();
  // At 96 DPI the track is 440-180 = 260 px wide, giving a 78 px bar and a 338 px period. At 400
  // ms the edge is 100 px in, and the bar spans 22 to 100 from the track's left.
  long long length = trackWidth * 3 / 10;
  long long period = trackWidth + length;
  if (period <= 0) return {track.left, track.top, track.left, track.bottom};
  long long edge = track.left + (elapsedMs / 4) % period;
  int left = static_cast<int>(std::max<long long>(track.left, edge - length));
  int right = static_cast<int>(std::min<long long>(track.right, edge));
  return {left, track.top, right, track.bottom};
}

PixelRect restoredFrame(int screenWidth, int screenHeight, int dpi) {
  int w = scaleLength(1180, dpi), h = scaleLength(820, dpi);
  // A screen smaller than the frame gives negative left and top, and the frame overhangs both
  // sides equally.
  int left = (screenWidth - w) / 2, top = (screenHeight - h) / 2;
  return {left, top, left + w, top + h};
}

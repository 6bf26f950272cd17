#pragma once
// The splash picture and the revealed window frame in pixels: every length
// is given at 96 DPI and scaled to the display's DPI.

// n scaled from 96 DPI to dpi, truncating; dpi <= 0 leaves n as it is.
int scaleLength(int n, int dpi);

struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool operator==(const PixelRect&) const = default;
};

struct SplashLayout {
  int width = 0, height = 0;
  PixelRect icon;
  PixelRect titleBand;
  PixelRect statusBand;
  PixelRect track;
  int titleFontPx = 0, statusFontPx = 0;
};

SplashLayout splashLayout(int dpi);

// The moving bar inside track, elapsedMs after the splash appeared: its
// leading edge moves one pixel every 4 ms, it is 3/10 of the track long and
// slides in at the left and out at the right. Empty when width() <= 0.
PixelRect splashBar(const PixelRect& track, long long elapsedMs);

// The frame the main window returns to when restored: 1180 x 820 centred on
// a screen of the given size.
PixelRect restoredFrame(int screenWidth, int screenHeight, int dpi);

struct Rgb {
  unsigned char r, g, b;
};
inline constexpr Rgb splashBackground{11, 61, 49};
inline constexpr Rgb splashTrack{26, 86, 70};
inline constexpr Rgb splashBarColour{201, 242, 107};
inline constexpr Rgb splashTitleColour{255, 255, 255};
inline constexpr Rgb splashStatusColour{219, 231, 226};

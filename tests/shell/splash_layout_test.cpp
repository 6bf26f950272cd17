/*
 * Checks the splash arithmetic at fixed numbers: how lengths scale with DPI, the picture's
 * rectangles at 96 and 192 DPI, the moving bar over time, and the centred restored frame.
 */
#include "shell/splash_layout.hpp"

#include <gtest/gtest.h>

// The cases show n * dpi / 96, truncated. For example, 15 at 144 is 22.5, giving 22, and 26 at 120
// is 32.5, giving 32. A DPI of 0 or -1 leaves n as it is.
TEST(SplashLayout, LengthsScaleWithTheDisplayTruncating) {
  struct Case {
    int n, dpi, scaled;
  } cases[] = {{440, 96, 440}, {440, 144, 660}, {15, 144, 22}, {38, 144, 57}, {26, 120, 32},
               {440, 0, 440},  {440, -1, 440},  {56, 192, 112}};
  for (const auto& c : cases) EXPECT_EQ(scaleLength(c.n, c.dpi), c.scaled) << c.n << " at " << c.dpi;
}

TEST(SplashLayout, PictureAt96AndDoubledAt192) {
  SplashLayout l = splashLayout(96);
  EXPECT_EQ(l.width, 440);
  EXPECT_EQ(l.height, 270);
  EXPECT_EQ(l.icon, (PixelRect{192, 38, 248, 94}));
  EXPECT_EQ(l.titleBand, (PixelRect{0, 104, 440, 150}));
  EXPECT_EQ(l.statusBand, (PixelRect{0, 152, 440, 186}));
  EXPECT_EQ(l.track, (PixelRect{90, 208, 350, 212}));
  EXPECT_EQ(l.titleFontPx, 26);
  EXPECT_EQ(l.statusFontPx, 15);

  SplashLayout d = splashLayout(192);
  EXPECT_EQ(d.width, 880);
  EXPECT_EQ(d.height, 540);
  EXPECT_EQ(d.icon, (PixelRect{384, 76, 496, 188}));
  EXPECT_EQ(d.track, (PixelRect{180, 416, 700, 424}));
  EXPECT_EQ(d.titleFontPx, 52);
}

// The bar moves 4 ms a pixel. At 1000 ms it has travelled 250 px, so its leading edge is 90 + 250
// = 340 and its left is 340 - 78 = 262. At 1100 ms the edge would be 365 and is held at 350, while
// the left is 287.
TEST(SplashLayout, BarEntersGrowsSlidesAndLeaves) {
  const PixelRect track{90, 208, 350, 212};  // T = 260, L = 78, one pass 338 px = 1352 ms
  struct Case {
    long long ms;
    int left, right;
  } cases[] = {
      {0, 90, 90},                  // nothing yet
      {100, 90, 115},               // 25 px in, 25 px long
      {312, 90, 168},               // full length reached
      {1000, 262, 340},             // sliding
      {1100, 287, 350},             // leading edge held at the end, shrinking
      {1348, 349, 350},             // last pixel
      {1352, 90, 90},               // next pass begins
      {1352 + 100, 90, 115},
  };
  for (const auto& c : cases) {
    PixelRect bar = splashBar(track, c.ms);
    EXPECT_EQ(bar.left, c.left) << c.ms;
    EXPECT_EQ(bar.right, c.right) << c.ms;
    EXPECT_EQ(bar.top, 208);
    EXPECT_EQ(bar.bottom, 212);
  }
}

TEST(SplashLayout, RestoredFrameIsCentred) {
  // A 1180 x 820 frame centred on the screen: (1920 - 1180) / 2 = 370 and (1080 - 820) / 2 = 130.
  // At 1921 x 1081 the half pixel truncates to the same frame.
  EXPECT_EQ(restoredFrame(1920, 1080, 96), (PixelRect{370, 130, 1550, 950}));
  EXPECT_EQ(restoredFrame(3840, 2160, 192), (PixelRect{740, 260, 3100, 1900}));
  EXPECT_EQ(restoredFrame(1921, 1081, 96), (PixelRect{370, 130, 1550, 950}));
}

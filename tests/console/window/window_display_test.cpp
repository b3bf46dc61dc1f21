// The window on a virtual X server: what the server shows of it, and the input it turns SDL
// events into.
#include "console/window/window_display.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "console/window/frame.h"
#include "probed_window.h"
#include "xvfb.h"
#include "xvfb_suite.h"

namespace quilto::window {
namespace {

class WindowDisplayTest : public test::XvfbSuite {
 protected:
  std::unique_ptr<WindowDisplay> Open(int scale) {
    WindowOptions options;
    options.scale = scale;
    std::string error;
    std::unique_ptr<WindowDisplay> d = WindowDisplay::Open(options, error);
    EXPECT_TRUE(d) << error;
    return d;
  }
};

ScreenModel TextScreen(int rows) {
  ScreenModel s;
  s.rows = rows;
  s.cells.assign(static_cast<std::size_t>(rows) * ScreenModel::kColumns, Cell{' ', 7, 0});
  return s;
}

// The picture an adapter shows for text cells, worked out here pixel by pixel from the glyphs.
std::uint32_t TextPixel(const ScreenModel& s, const Glyphs& g, int x, int y) {
  static constexpr std::uint32_t kColors[16] = {
      0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  const Cell& c = s.At(y / g.height + 1, x / 8 + 1);
  const bool lit = g.rows[c.ch * 16 + y % g.height] & (0x80 >> (x % 8));
  return lit ? kColors[c.fg] : kColors[c.bg];
}

TEST_F(WindowDisplayTest, WindowShowsTheCellsAndUploadsOnlyWhatChanged) {
  std::unique_ptr<WindowDisplay> d = Open(1);
  ASSERT_TRUE(d);
  ScreenModel s = TextScreen(25);
  const std::string text = "\xC9\xCD\xBB Quilto \x18\x19 \xDB\xB1";
  for (std::size_t i = 0; i < text.size(); ++i)
    s.At(3, 5 + static_cast<int>(i)) = Cell{static_cast<std::uint8_t>(text[i]), 14, 1};
  d->Present(s);
  const Frame shown = d->ReadWindowPixels();
  ASSERT_EQ(shown.width, 640);
  ASSERT_EQ(shown.height, 400);
  const Glyphs& g = *d->TextGlyphs(16);
  int wrong = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x) wrong += shown.pixels[y * 640 + x] != TextPixel(s, g, x, y);
  EXPECT_EQ(wrong, 0);

  s.At(10, 40).ch = 'Q';
  d->Present(s);
  EXPECT_LE(d->LastUploadPixels(), 8 * 16);
  EXPECT_GT(d->LastUploadPixels(), 0);
  d->Present(s);
  EXPECT_EQ(d->LastUploadPixels(), 0);
}

TEST_F(WindowDisplayTest, GraphicsScreenShowsThePixelSurfaceWithItsPalette) {
  std::unique_ptr<WindowDisplay> d = Open(2);
  ASSERT_TRUE(d);
  ScreenModel s = TextScreen(30);
  s.mode = kGraphics640x480;
  s.pixel_width = 640, s.pixel_height = 480;
  s.pixels.assign(640 * 480, 0);
  for (int x = 0; x < 640; ++x) s.pixels[240 * 640 + x] = static_cast<std::uint8_t>(x % 16);
  s.palette0 = 63 * 65536;  // colour 0 shown bright blue
  d->Present(s);
  const Frame shown = d->ReadWindowPixels();  // read back at scale 2, one pixel per square
  ASSERT_EQ(shown.height, 480);
  EXPECT_EQ(shown.pixels[0], 0x0000FFu);
  EXPECT_EQ(shown.pixels[240 * 640 + 14], 0xFFFF55u);
  EXPECT_EQ(shown.pixels[240 * 640 + 16], 0x0000FFu);
  EXPECT_EQ(shown.pixels[240 * 640 + 17], 0x0000AAu);
}

int PixelsDiffering(const Frame& a, const Frame& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  int wrong = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) wrong += a.pixels[i] != b.pixels[i];
  return wrong;
}

// What the server shows is the picture: on the whole picture, after a small change, after a
// resize, and at an odd scale.
TEST(WindowOnTheServer, ShowsThePictureScaledByWholeFactors) {
  test::Xvfb server({"-screen", "0", "2000x1600x24"});
  ASSERT_TRUE(server.running()) << server.error();
  WindowOptions options;
  options.scale = 2;
  std::string error;
  std::unique_ptr<WindowDisplay> d = WindowDisplay::Open(options, error);
  ASSERT_TRUE(d) << error;
  ScreenModel s = TextScreen(30);
  s.mode = kGraphics640x480;
  s.pixel_width = 640, s.pixel_height = 480;
  s.pixels.assign(640 * 480, 1);
  for (int i = 0; i < 640 * 480; i += 7) s.pixels[i] = static_cast<std::uint8_t>(i % 16);
  d->Present(s);
  EXPECT_EQ(PixelsDiffering(test::ServerPixels(*d), d->Shown()), 0);
  EXPECT_EQ(PixelsDiffering(d->ReadWindowPixels(), d->Shown()), 0);

  for (int y = 100; y < 130; ++y) s.pixels[y * 640 + 300 + y % 20] = 14;  // a clock hand's worth
  d->Present(s);
  EXPECT_LT(d->LastUploadPixels(), 640 * 480 / 10);
  EXPECT_EQ(PixelsDiffering(test::ServerPixels(*d), d->Shown()), 0);

  for (const auto& [w, h] : {std::pair{1280, 984}, std::pair{1930, 1450}, std::pair{300, 200}}) {
    SCOPED_TRACE(w);
    SDL_SetWindowPosition(d->window(), 0, 0);      // all of it stays on the screen
    SDL_SetWindowSize(d->window(), w, h);          // scale 2 with other bars, scale 3, too small
    for (int i = 0; i < 5; ++i) d->WaitEvent(50);  // the size change arrives and is drawn anew
    s.pixels[479 * 640 + 639] = static_cast<std::uint8_t>(w % 16);
    d->Present(s);
    EXPECT_EQ(PixelsDiffering(test::ServerPixels(*d), d->Shown()), 0);
    EXPECT_GE(d->PicturePlacement().x, 0);  // never cropped: the window keeps its minimum
    EXPECT_GE(d->PicturePlacement().y, 0);
  }
}

// Without a window manager nobody grants the full screen SDL asks for; the picture stays
// whole, placed by the size the window really has.
TEST(WindowOnTheServer, FullScreenOnABareServerKeepsTheWholePicture) {
  test::Xvfb server({"-screen", "0", "1600x1200x24"});
  ASSERT_TRUE(server.running()) << server.error();
  WindowOptions options;
  options.scale = 1;
  std::string error;
  std::unique_ptr<WindowDisplay> d = WindowDisplay::Open(options, error);
  ASSERT_TRUE(d) << error;
  ScreenModel s = TextScreen(50);
  for (int col = 1; col <= 80; ++col) s.At(50, col) = Cell{0xCD, 14, 1};  // the bottom line
  d->Present(s);
  SDL_Event f11{};
  f11.type = SDL_KEYDOWN;
  f11.key.keysym.sym = SDLK_F11;
  SDL_PushEvent(&f11);
  for (int i = 0; i < 10; ++i) d->WaitEvent(50);
  s.At(1, 1) = Cell{'Q', 15, 1};
  d->Present(s);
  EXPECT_EQ(PixelsDiffering(test::ServerPixels(*d), d->Shown()), 0);
  // And back.
  SDL_PushEvent(&f11);
  for (int i = 0; i < 10; ++i) d->WaitEvent(50);
  EXPECT_EQ(PixelsDiffering(test::ServerPixels(*d), d->Shown()), 0);
}

SDL_Event MouseButton(Uint32 type, Uint8 button, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x, e.button.y = y;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  return e;
}

TEST_F(WindowDisplayTest, SdlEventsBecomeKeysPointerPositionsAndTheEnd) {
  std::unique_ptr<WindowDisplay> d = Open(2);  // 1280x960: the 640x400 text picture at y 80
  ASSERT_TRUE(d);
  d->Present(TextScreen(25));
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "m\xC3\xA9");
  SDL_PushEvent(&text);
  SDL_Event f1{};
  f1.type = SDL_KEYDOWN;
  f1.key.keysym.sym = SDLK_F1;
  SDL_PushEvent(&f1);
  SDL_Event down = MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 2 * 100 + 1, 80 + 2 * 56);
  SDL_PushEvent(&down);
  SDL_Event up = MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 2 * 100 + 1, 80 + 2 * 56);
  SDL_PushEvent(&up);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);

  std::vector<InputEvent> got;
  for (std::optional<InputEvent> e = d->WaitEvent(1000); e; e = d->WaitEvent(1000)) {
    got.push_back(*e);
    if (e->kind == InputEvent::Kind::kClosed) break;
  }
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[0].key, "m");
  EXPECT_EQ(got[1].key, "\x82");
  EXPECT_EQ(got[2].key, std::string("\0;", 2));
  // Picture pixel (100, 56) is row 4 of 16-pixel cells, 8 pixels down: driver y 3 * 8 + 4.
  EXPECT_EQ(got[3].kind, InputEvent::Kind::kPointer);
  EXPECT_FALSE(got[3].in_cells);
  EXPECT_EQ(got[3].x, 100);
  EXPECT_EQ(got[3].y, 28);
  EXPECT_EQ(got[3].buttons, 2);
  EXPECT_EQ(got[4].buttons, 0);
  EXPECT_EQ(got[5].kind, InputEvent::Kind::kClosed);
}

TEST_F(WindowDisplayTest, WaitingWithNothingToDoTimesOut) {
  std::unique_ptr<WindowDisplay> d = Open(1);
  ASSERT_TRUE(d);
  d->Present(TextScreen(50));
  while (d->WaitEvent(0)) {
  }  // whatever the window system said on opening
  const Uint32 start = SDL_GetTicks();
  EXPECT_FALSE(d->WaitEvent(150));
  EXPECT_GE(SDL_GetTicks() - start, 150u);
}

}  // namespace
}  // namespace quilto::window

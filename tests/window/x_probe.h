// Looks at a window of the display the tests run on: its geometry and title, the cursor
// the pointer shows, the screen's width.
#pragma once

#include <cstdint>
#include <string>

namespace xprobe {

struct Geometry {
    int x = 0, y = 0, w = 0, h = 0;  // the window's content, x and y on the screen
};

Geometry GeometryOf(unsigned long window);
// The window's name, "(none)" without one.
std::string TitleOf(unsigned long window);
// The colour (0xRRGGBB) the window shows at (x, y) of its content; 0xFFFFFFFF when it
// cannot be read.
uint32_t PixelOf(unsigned long window, int x, int y);
// The first window of the display (in the order of the window tree) whose name is the
// text; 0 for none.
unsigned long WindowNamed(const std::string& name);
// Whether the cursor the pointer shows now has any visible pixel.
bool CursorShows();
int ScreenWidth();

}  // namespace xprobe

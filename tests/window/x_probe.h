// Looks at a window of the display the tests run on: its geometry and title, the cursor
// the pointer shows, the screen's width.
#pragma once

#include <string>

namespace xprobe {

struct Geometry {
    int x = 0, y = 0, w = 0, h = 0;  // the window's content, x and y on the screen
};

Geometry GeometryOf(unsigned long window);
// The window's name, "(none)" without one.
std::string TitleOf(unsigned long window);
// Whether the cursor the pointer shows now has any visible pixel.
bool CursorShows();
int ScreenWidth();

}  // namespace xprobe

// The X11 side of the window tests' looks.
#include "x_probe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

namespace xprobe {

namespace {

// Opens the display for one look.
template <class Look>
void WithDisplay(Look look)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x_probe: cannot open the display %s\n", XDisplayName(nullptr));
        return;
    }
    look(display);
    XCloseDisplay(display);
}

}  // namespace

Geometry GeometryOf(unsigned long window)
{
    Geometry g;
    WithDisplay([&](Display* display) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, window, &attributes)) return;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &g.x, &g.y, &child);
        g.w = attributes.width;
        g.h = attributes.height;
    });
    return g;
}

std::string TitleOf(unsigned long window)
{
    std::string title = "(none)";
    WithDisplay([&](Display* display) {
        XTextProperty text{};
        if (XGetWMName(display, window, &text) && text.value != nullptr) {
            title.assign(reinterpret_cast<const char*>(text.value), text.nitems);
            XFree(text.value);
        }
    });
    return title;
}

bool CursorShows()
{
    bool shows = false;
    WithDisplay([&](Display* display) {
        int events = 0, errors = 0, major = 0, minor = 0;
        if (!XFixesQueryExtension(display, &events, &errors) || !XFixesQueryVersion(display, &major, &minor)) return;
        XFixesCursorImage* image = XFixesGetCursorImage(display);
        if (image == nullptr) return;
        for (int i = 0; i < image->width * image->height && !shows; ++i) shows = (image->pixels[i] >> 24) != 0;
        XFree(image);
    });
    return shows;
}

int ScreenWidth()
{
    int w = 0;
    WithDisplay([&](Display* display) { w = DisplayWidth(display, DefaultScreen(display)); });
    return w;
}

}  // namespace xprobe

// The X11 side of the window tests' looks.
#include "x_probe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>
#include <functional>

namespace xprobe {

namespace {

// Opens the display for one look.
template <class Look>
void WithDisplay(Look look)
{
    // A null name makes Xlib use DISPLAY, which PrivateDisplay points at the test's own server
    // while it lives. Each look has a connection of its own, so nothing obtained from it may be
    // used after the look returns.
    Display* display = XOpenDisplay(nullptr);
    // Without a display the look never runs, and the caller returns the value it set beforehand.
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
        // The attributes give a position relative to the parent, which may be a window manager's
        // frame; translating the window's corner (0, 0) to the root gives its place on the screen.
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

uint32_t PixelOf(unsigned long window, int x, int y)
{
    // Stays when the pixel can't be read. A pixel read is masked to 24 bits, so even white,
    // 0xFFFFFF, differs from it.
    uint32_t pixel = 0xFFFFFFFFu;
    WithDisplay([&](Display* display) {
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) return;
        const unsigned long value = XGetPixel(image, 0, 0);
        // The 24-bit true colour of Xvfb: red, green, blue from the high byte down.
        pixel = uint32_t(value & 0xFFFFFFu);
        XDestroyImage(image);
    });
    return pixel;
}

unsigned long WindowNamed(const std::string& name)
{
    unsigned long found = 0;
    WithDisplay([&](Display* display) {
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
        // The window's name as UTF-8: _NET_WM_NAME, else WM_NAME.
        auto nameOf = [&](Window window) {
            std::string text;
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            // The length counts 32-bit units, so up to 4096 bytes of the name are read. A property
            // that is absent or not UTF8_STRING leaves the text empty, which leads to WM_NAME
            // below.
            if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after,
                                   &data) == Success &&
                data != nullptr) {
                text.assign(reinterpret_cast<const char*>(data), count);
                XFree(data);
            }
            if (text.empty()) {
                XTextProperty property{};
                if (XGetWMName(display, window, &property) && property.value != nullptr) {
                    text.assign(reinterpret_cast<const char*>(property.value), property.nitems);
                    XFree(property.value);
                }
            }
            return text;
        };
        // Goes depth first from the root, a parent before its children, and keeps the first exact
        // match; once found is set, the calls still pending return at once. It is a std::function
        // so that it can call itself.
        std::function<void(Window)> walk = [&](Window window) {
            if (found != 0) return;
            if (nameOf(window) == name) {
                found = window;
                return;
            }
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(display, window, &root, &parent, &children, &count)) return;
            for (unsigned int i = 0; i < count; ++i) walk(children[i]);
            if (children != nullptr) XFree(children);
        };
        walk(DefaultRootWindow(display));
    });
    return found;
}

bool CursorShows()
{
    bool shows = false;
    WithDisplay([&](Display* display) {
        int events = 0, errors = 0, major = 0, minor = 0;
        // XFixes expects a client to agree on a version before its other requests, so this comes
        // before the cursor is fetched.
        if (!XFixesQueryExtension(display, &events, &errors) || !XFixesQueryVersion(display, &major, &minor)) return;
        XFixesCursorImage* image = XFixesGetCursorImage(display);
        if (image == nullptr) return;
        // The top byte of each 32-bit pixel is its alpha: 0xFF000000 gives 0xFF and counts as
        // showing, 0x00000000 does not. One pixel that isn't fully transparent is enough.
        for (int i = 0; i < image->width * image->height && !shows; ++i) shows = (image->pixels[i] >> 24) != 0;
        XFree(image);
    });
    return shows;
}

int ScreenWidth()
{
    // Stays 0 when the display can't be opened, which the full screen test checks before it
    // compares widths.
    int w = 0;
    WithDisplay([&](Display* display) { w = DisplayWidth(display, DefaultScreen(display)); });
    return w;
}

}  // namespace xprobe

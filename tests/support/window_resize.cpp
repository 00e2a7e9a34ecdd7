// Finds a process's window through its _NET_WM_PID property and resizes it.
#include "support/window_resize.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace gamerun {

namespace {

// Resizes another process's window, found by its process id. ResizeWindowOf searches the tree from
// the root with Find, which asks OwnedBy about each window it visits. Format 32 property data
// arrives as an array of longs, whatever their size, so the id is read as unsigned long.
bool OwnedBy(Display* display, Window window, Atom pidAtom, pid_t pid)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool read = XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                                         &after, &data) == Success;
    const bool match = read && data != nullptr && format == 32 && count == 1 &&
                       static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
    if (data != nullptr) XFree(data);
    return match;
}

Window Find(Display* display, Window window, Atom pidAtom, pid_t pid, int depth)
{
    if (OwnedBy(display, window, pidAtom, pid)) return window;
    // The root is depth 0, so windows down to depth 4 are tested, but those at depth 4 are not
    // searched further.
    if (depth > 3) return 0;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) found = Find(display, children[i], pidAtom, pid, depth + 1);
    if (children != nullptr) XFree(children);
    return found;
}

}  // namespace

bool ResizeWindowOf(pid_t pid, int w, int h)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    // True means the atom is not created: None tells that no client has ever used the name, so no
    // window can match.
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    const Window window = pidAtom == None ? 0 : Find(display, DefaultRootWindow(display), pidAtom, pid, 0);
    if (window != 0) {
        XResizeWindow(display, window, static_cast<unsigned>(w), static_cast<unsigned>(h));
        // Waits until the server has handled the resize before the connection closes.
        XSync(display, False);
    }
    XCloseDisplay(display);
    return window != 0;
}

}  // namespace gamerun

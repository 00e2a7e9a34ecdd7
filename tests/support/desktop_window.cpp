// Finds a process's window through its _NET_WM_PID property (or a dialog by its title)
// and resizes or closes it.
#include "support/desktop_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace gamerun {

namespace {

// Answers false for a window without the property or with one of another type: Xlib then reports
// success with a count of 0, which the checks on format and count turn away.
bool OwnedBy(Display* display, Window window, Atom pidAtom, pid_t pid)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool read = XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                                         &after, &data) == Success;
    // Xlib hands 32-bit items back as longs, 8 bytes each on 64-bit Linux, so the value is read as
    // an unsigned long and then narrowed to pid_t.
    const bool match = read && data != nullptr && format == 32 && count == 1 &&
                       static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
    // Xlib allocates the buffer even for an empty property, so it is freed whether or not the pid
    // matched.
    if (data != nullptr) XFree(data);
    return match;
}

// Searches depth first, testing a window before its children, so the outermost window carrying the
// pid wins over those nested in it.
Window Find(Display* display, Window window, Atom pidAtom, pid_t pid, int depth)
{
    if (OwnedBy(display, window, pidAtom, pid)) return window;
    // The root is depth 0, so windows down to depth 4 are tested, but the children of those at
    // depth 4 are not listed.
    if (depth > 3) return 0;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) found = Find(display, children[i], pidAtom, pid, depth + 1);
    if (children != nullptr) XFree(children);
    return found;
}

// Runs act(display, window) on the process's window; false when it has none.
template <class Act>
bool WithWindowOf(pid_t pid, Act act)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    // With True the atom is looked up and not created; None means that no client has ever used the
    // name, so no window can carry it and the search is skipped.
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    const Window window = pidAtom == None ? 0 : Find(display, DefaultRootWindow(display), pidAtom, pid, 0);
    if (window != 0) {
        act(display, window);
        // Waits until the server has handled what act sent; the program that owns the window may
        // still react later.
        XSync(display, False);
    }
    XCloseDisplay(display);
    return window != 0;
}

}  // namespace

namespace {

// The window's property as its bytes (of the given kind; a 32-bit format's items come back
// as longs), empty when it has none.
std::string PropertyText(Display* display, Window window, Atom property, Atom kind, int format)
{
    Atom type = None;
    int got = 0;
    unsigned long length = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    // The length of 1024 counts 32-bit units, so at most 4096 bytes of the property are read. For
    // format 32 the size is counted in longs: two atoms give 16 bytes where a long has 8.
    if (XGetWindowProperty(display, window, property, 0, 1024, False, kind, &type, &got, &length, &after, &data) ==
            Success &&
        data != nullptr && got == format)
        text.assign(reinterpret_cast<char*>(data), length * (format == 32 ? sizeof(long) : size_t(format / 8)));
    if (data != nullptr) XFree(data);
    return text;
}

}  // namespace

unsigned long DialogTitled(const std::string& title)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 0;
    const Atom nameAtom = XInternAtom(display, "_NET_WM_NAME", True);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", True);
    const Atom typeAtom = XInternAtom(display, "_NET_WM_WINDOW_TYPE", True);
    const Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", True);
    Window root = 0, parent = 0, *children = nullptr, found = 0;
    unsigned int count = 0;
    if (nameAtom != None && utf8 != None && typeAtom != None && dialog != None &&
        XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && found == 0; ++i) {
            // The title must match byte for byte in UTF-8, and only direct children of the root
            // are looked at.
            if (PropertyText(display, children[i], nameAtom, utf8, 8) != title) continue;
            const std::string types = PropertyText(display, children[i], typeAtom, XA_ATOM, 32);
            // A window may list several types in order of preference; the dialog type counts at
            // any place in the list.
            for (size_t at = 0; at + sizeof(long) <= types.size(); at += sizeof(long)) {
                long atom = 0;
                std::memcpy(&atom, types.data() + at, sizeof atom);
                if (Atom(atom) == dialog) found = children[i];
            }
        }
    }
    if (children != nullptr) XFree(children);
    XCloseDisplay(display);
    return found;
}

unsigned long WindowOf(pid_t pid)
{
    Window found = 0;
    // The id outlives the connection that found it, since window ids are valid across the whole
    // server.
    WithWindowOf(pid, [&](Display*, Window window) { found = window; });
    return found;
}

bool ResizeWindowOf(pid_t pid, int w, int h)
{
    return WithWindowOf(pid, [&](Display* display, Window window) {
        XResizeWindow(display, window, static_cast<unsigned>(w), static_cast<unsigned>(h));
    });
}

bool CloseWindowOf(pid_t pid)
{
    // Sends the WM_DELETE_WINDOW message of the window manager protocol, which leaves the closing
    // to the program. With an empty event mask the server delivers it to the client that created
    // the window.
    return WithWindowOf(pid, [](Display* display, Window window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
    });
}

bool FocusAwayFrom(pid_t pid)
{
    return WithWindowOf(pid, [](Display* display, Window window) {
        XSetInputFocus(display, window, RevertToNone, CurrentTime);
        // Sends the first focus change out before the pause; left in Xlib's buffer, it would reach
        // the server together with the second one.
        XSync(display, False);
        // Longer than the toolkit's wait before it believes a focus change.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        XSetInputFocus(display, None, RevertToNone, CurrentTime);
    });
}

}  // namespace gamerun

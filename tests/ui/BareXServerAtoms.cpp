// Windows opened by the UI tests run on a virtual X server without a window
// manager. A window manager interns the window-manager atoms below when it
// starts; JUCE looks them up without creating them and then sets or reads
// them on every new window ("WM_PROTOCOLS", "WM_STATE"), which a bare server
// refuses with a BadAtom error that ends the process. Interning the atom before JUCE starts (static initialisation
// runs before main) gives the server what a window manager would have, and
// changes nothing on a desktop that has one.

#include <X11/Xlib.h>

#include <cstdlib>
#include <initializer_list>

namespace
{
    const bool atomsInterned = []
    {
        if (std::getenv ("DISPLAY") == nullptr)
            return false;

        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return false;

        // The connection stays open for the life of the process: a bare
        // server resets, forgetting its atoms, when its last client leaves.
        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                            "WM_CHANGE_STATE", "WM_STATE" })
            XInternAtom (display, name, False);
        return true;
    }();
}

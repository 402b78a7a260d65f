/*
 * Asks the X server for window manager properties over the display connection SDL already holds.
 * Both functions take the same path: confirm that SDL runs on X11, look up the property's atom,
 * read it, check the reply and free it. Their fallbacks differ: without X11, x11FrameExtents gives
 * nullopt while frameMayCome gives true.
 */
#include "backends/sdl/x11_frame.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace tf::sdl {

std::optional<WindowFrame> x11FrameExtents(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    Display* display = info.info.x11.display;
    // True only looks the name up without creating it; None means no window can carry the
    // property.
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", True);
    if (extents == None) return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, info.info.x11.window, extents, 0, 4, False, XA_CARDINAL,
                                          &type, &format, &count, &left, &data);
    std::optional<WindowFrame> frame;
    // A missing property also returns Success, with type None and no items, so the status alone
    // proves nothing.
    if (status == Success && type == XA_CARDINAL && format == 32 && count == 4 && data) {
        // Left, right, top, bottom, each a long as Xlib hands 32-bit items back.
        const long* v = reinterpret_cast<const long*>(data);
        // Values 1, 1, 30, 2 become top 30, left 1, bottom 2, right 1.
        frame = WindowFrame{int(v[2]), int(v[0]), int(v[3]), int(v[1])};
    }
    if (data) XFree(data);
    return frame;
#else
    (void)window;
    return std::nullopt;
#endif
}

bool frameMayCome(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    // A window manager that follows the desktop conventions names its check window on the root.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    // A manager that set the property would have created this name, so its absence settles the
    // answer.
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &left, &data);
    const bool named = status == Success && type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return named;
#else
    (void)window;
    return true;
#endif
}

}  // namespace tf::sdl

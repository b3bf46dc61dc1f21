#pragma once
// Keeps the ways an X session can end under the window from ending the process before what
// was typed is saved. Xlib's own handlers print and exit on any protocol error (SDL's next
// request after another client destroyed the window) and when the server goes away (the
// session ending). Here protocol errors are ignored, the server going away is noted (and
// ends a wait in SDL, which would otherwise poll the dead connection for ever), and the
// window's destruction is recognised among the raw events, so each ends the program as
// closing the window does.
// The handlers go to the Xlib that SDL loaded; the program links no X library of its own.
#include <SDL.h>
#include <SDL_syswm.h>

namespace quilto::window {

// Installs the handlers when `window` is on an X server and says whether it is. Asks SDL
// for the raw window-system events that WindowDestroyed and ConfiguredSize read.
bool GuardX11Connection(SDL_Window* window);
// Whether the X server went away: from then on no SDL video call may be made (SDL's teardown
// would wait for ever for answers that never come).
bool X11ConnectionLost();
// SDL_WaitEvent (a negative timeout) or SDL_WaitEventTimeout; false at once, and without an
// event, when the server is or goes away.
bool WaitUnlessX11Lost(SDL_Event& event, int timeout_ms);
// While set, the server going away ends the process at once with status 0 (SDL would wait on
// it for ever); for taking the window down, when everything is saved.
void EndProcessIfX11Lost(bool end);
// Whether a raw event says the guarded window was destroyed.
bool WindowDestroyed(const SDL_SysWMmsg& message);
// The size a raw event says the guarded window now has; false when it says nothing of it.
bool ConfiguredSize(const SDL_SysWMmsg& message, int& width, int& height);

}  // namespace quilto::window

#pragma once

struct GLFWwindow;

namespace corvel::window {

// What ends the idle wait for a reason. Windows also ends it for messages of its own (the
// pointer-tracking timer while the pointer rests on the window, for one), which ask for no new
// frame: the idle loop waits again unless one of these happened.
//
// Notes every window event the frames answer (pointer, size, focus, refresh, close; keys and
// characters wait in the toolkit's input queue instead). Installed before the toolkit's backend,
// which passes its events on to these.
void watch_window_events(GLFWwindow* window);
// Called by a worker: the window wakes and draws the next frame.
void wake_window();
// A frame begins: it answers everything noted so far.
void events_answered();
// Whether anything was noted since the frame began.
bool events_pending();

}  // namespace corvel::window

#pragma once

namespace corvel::window {

// Keeps the game-controller libraries the window system loaded at start-up in memory until the
// process ends, instead of letting glfwTerminate unload them. Call after glfwInit.
//
// On Windows GLFW loads XInput and DirectInput for joysticks and frees them in glfwTerminate.
// Wine 8's XInput stops its device-update thread when it is unloaded: DllMain signals the thread,
// waits for its "done" event, and the loader unmaps the library while the thread is still
// returning through its last instructions. Now and then, on a loaded machine, that return lands
// in unmapped memory: a page fault on execute access in a worker thread as the window closes.
// DirectInput's unload waits for its own thread only half a second before going on regardless.
// Kept loaded, both are left alone until the process ends, when their threads end with it.
void keep_controller_libraries();

}  // namespace corvel::window

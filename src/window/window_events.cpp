/*
 * Keeps one process-wide flag that says whether a window event or a worker's wake-up arrived since
 * the current frame began. GLFW callbacks and wake_window set it, events_answered clears it when a
 * frame starts, and events_pending reads it. With it, an idle loop can tell a real event from a
 * wait that ended for nothing.
 */
#include "window/window_events.hpp"

#include <GLFW/glfw3.h>

#include <atomic>

namespace corvel::window {
namespace {

// Atomic because wake_window runs on worker threads while the window thread clears and reads the
// flag.
std::atomic<bool> g_pending{false};

void note() {
  g_pending.store(true);
}

}  // namespace

void watch_window_events(GLFWwindow* window) {
  glfwSetCursorPosCallback(window, [](GLFWwindow*, double, double) { note(); });
  glfwSetCursorEnterCallback(window, [](GLFWwindow*, int) { note(); });
  glfwSetMouseButtonCallback(window, [](GLFWwindow*, int, int, int) { note(); });
  glfwSetScrollCallback(window, [](GLFWwindow*, double, double) { note(); });
  glfwSetDropCallback(window, [](GLFWwindow*, int, const char**) { note(); });
  glfwSetWindowFocusCallback(window, [](GLFWwindow*, int) { note(); });
  glfwSetWindowSizeCallback(window, [](GLFWwindow*, int, int) { note(); });
  glfwSetFramebufferSizeCallback(window, [](GLFWwindow*, int, int) { note(); });
  glfwSetWindowContentScaleCallback(window, [](GLFWwindow*, float, float) { note(); });
  glfwSetWindowRefreshCallback(window, [](GLFWwindow*) { note(); });
  glfwSetWindowIconifyCallback(window, [](GLFWwindow*, int) { note(); });
  glfwSetWindowMaximizeCallback(window, [](GLFWwindow*, int) { note(); });
  glfwSetWindowCloseCallback(window, [](GLFWwindow*) { note(); });
}

void wake_window() {
  // The flag is set before the empty event is posted, so the wait it ends already sees something
  // pending.
  note();
  glfwPostEmptyEvent();
}

void events_answered() {
  g_pending.store(false);
}

bool events_pending() {
  return g_pending.load();
}

}  // namespace corvel::window

#pragma once

struct GLFWwindow;
struct ImFontAtlas;

namespace corvel::window {

// The toolkit's context on `atlas` with Corvel's style at `scale`, and its GLFW and OpenGL 3
// backends. Key and character events wait in a queue and reach the toolkit frame by frame
// (see ui::InputQueue).
void start_toolkit(GLFWwindow* window, ImFontAtlas& atlas, float scale);
// Hands this frame's share of the waiting input to the toolkit and begins a frame.
void begin_frame(GLFWwindow* window);
// Whether input events still wait for a frame.
bool input_waiting();
// Ends the frame and renders it over the central fill, into the back buffer.
void render_frame(GLFWwindow* window);
// The backends and the toolkit's context, then the window.
void stop_toolkit(GLFWwindow* window);

}  // namespace corvel::window

#pragma once

#include <memory>

#include "app/pdf_view.hpp"

namespace corvel::window {

// Rendered PDF pages as GL textures; used on the thread that holds the GL context.
std::shared_ptr<PageTextures> make_page_textures();

}  // namespace corvel::window

#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/thumbnails.hpp"

namespace corvel {

// The first page of a PDF figure as a thumbnail no side of which exceeds `longest_side`, drawn
// by the PDF view's renderer; nullopt for bytes that do not open as a PDF.
std::optional<Thumbnail> pdf_thumbnail(const std::shared_ptr<const std::string>& bytes,
                                       int longest_side);

// Whether the bytes are a PDF's (its header), whatever the file is called.
bool looks_like_pdf(const std::string& bytes);

}  // namespace corvel

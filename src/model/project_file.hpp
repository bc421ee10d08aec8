#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvel {

// A file of the LaTeX project besides main.tex and references.bib: a chapter, a figure, a
// class or style file, a second bibliography.
struct ProjectFile {
  // Relative, '/'-separated, in NFC, as check_project_path returns it.
  std::string path;
  // The file's bytes. They never change once made (an edit makes new bytes), so every copy of
  // the document (snapshots, Undo) shares them instead of copying figures.
  std::shared_ptr<const std::string> bytes;

  const std::string& content() const;
  bool operator==(const ProjectFile& other) const;
};

// Makes the shared bytes of a file.
std::shared_ptr<const std::string> file_bytes(std::string content);

// Text files open in the source editors; every other supported file is kept as bytes.
bool is_text_file(std::string_view path);
// PNG, JPEG, PDF and EPS, the pictures the engines include.
bool is_picture_file(std::string_view path);
bool is_supported_file(std::string_view path);
// A .tex file, whatever the case of its extension.
bool is_tex_file(std::string_view path);
// "*.tex", "*.png", ...: the supported kinds as a file dialog's filter.
std::vector<std::string> supported_file_patterns();

}  // namespace corvel

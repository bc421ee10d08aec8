#include "app/statement_export.hpp"

#include <filesystem>

#include "model/ai_use_statement.hpp"
#include "platform/data_folders.hpp"
#include "platform/files.hpp"

namespace corvel {
namespace {

constexpr const char* kFileName = "ai-use-statement.md";

}  // namespace

std::string default_statement_path() {
  if (auto folder = platform::documents_folder()) {
    return reinterpret_cast<const char*>((*folder / kFileName).u8string().c_str());
  }
  return kFileName;
}

void export_ai_use_statement(CorvelApp& app) {
  if (app.statement_path.empty()) app.statement_path = default_statement_path();
  const std::filesystem::path target(std::u8string(
      reinterpret_cast<const char8_t*>(app.statement_path.data()), app.statement_path.size()));
  if (target.has_parent_path()) {
    if (auto made = platform::create_folders(target.parent_path()); !made) {
      app.status = "AI-use statement export failed: " + made.error();
      return;
    }
  }
  const std::string text = ai_use_statement(app.document.privacy_history);
  if (auto written = platform::replace_file_atomically(target, text); !written) {
    app.status = "AI-use statement export failed: " + written.error();
    return;
  }
  app.status = "AI-use statement written to " + app.statement_path;
}

}  // namespace corvel

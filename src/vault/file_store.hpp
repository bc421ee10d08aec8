#pragma once

#include <expected>
#include <filesystem>
#include <set>
#include <string>

#include "model/document.hpp"
#include "model/document_json.hpp"

// The bytes of project files sit beside the vault, one encrypted file each, named by the hash of
// what it holds ("vault.corveldpapi.files/<sha256>"). The vault names them by hash, so a text edit
// rewrites only the vault, a snapshot shares every unchanged file, and a file is written (and
// flushed) before any vault that names it.
namespace corvel {

// "<vault>.files".
std::filesystem::path files_folder(const std::filesystem::path& vault);

// Every hash the document names, in its project and its snapshots.
std::set<std::string> named_hashes(const CorvelDocument& document);

// Writes each file the document names that the folder does not hold yet, encrypted, atomically.
std::expected<void, std::string> store_files(const CorvelDocument& document,
                                             const std::filesystem::path& folder);

// Reads stored files back for document_from_json: decrypted, checked against their hash and
// size, and one shared copy per hash (snapshots and the live project share their bytes).
FileBytesSource stored_files(const std::filesystem::path& folder);

// Removes every stored file (and temporary file a killed write left) whose hash is not kept.
void remove_unnamed_files(const std::filesystem::path& folder, const std::set<std::string>& kept);

}  // namespace corvel

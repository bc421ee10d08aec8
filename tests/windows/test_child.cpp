// A small program the Windows tests start as a child, driven by its first argument:
//   args             prints each further argument as hex of its UTF-8, one a line
//   flood N          writes N bytes to standard output and N to standard error, interleaved
//   exit CODE        exits with CODE (decimal or 0x hex)
//   cwd              prints the working folder (UTF-8)
//   stdin            prints how many bytes standard input held
//   grandchild FILE  starts a copy of itself that sleeps holding the pipes, writes its process id
//                    to FILE and exits
//   sleep            sleeps for a minute
//   vault FILE       unprotects FILE as the current user, parses the plain text strictly as JSON
//                    and prints the document's compile log (exit 4 if either step fails)
// Started under the name pdflatex.exe it is a stand-in TeX engine instead: it writes a small
// main.pdf into its working folder and exits 0. Under the name viewer.exe it is a stand-in PDF
// viewer that writes its one argument to viewer-argument.txt beside itself.
#include <windows.h>

#include <dpapi.h>
#include <shellapi.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), length,
                      nullptr, nullptr);
  return out;
}

void write(HANDLE handle, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD put = 0;
    if (!WriteFile(handle, text.data() + done, static_cast<DWORD>(text.size() - done), &put,
                   nullptr)) {
      return;
    }
    done += put;
  }
}

void write_file(const std::wstring& path, const std::string& text) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  write(file, text);
  CloseHandle(file);
}

std::wstring own_path() {
  wchar_t buffer[32768];
  const DWORD length = GetModuleFileNameW(nullptr, buffer, 32768);
  return std::wstring(buffer, length);
}

int fake_tex() {
  // One letter-sized page with a black block low on its left, small enough for a viewer and
  // for the PDF column to show.
  write_file(L"main.pdf",
             "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
             "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
             "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]/Contents 4 0 R>>endobj\n"
             "4 0 obj<</Length 29>>stream\n0 0 0 rg 72 100 200 100 re f\nendstream endobj\n"
             "trailer<</Root 1 0 R>>\n%%EOF\n");
  write(GetStdHandle(STD_OUTPUT_HANDLE),
        "This is a stand-in TeX engine.\nOutput written on main.pdf.\n");
  return 0;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> args(argv, argv + count);
  LocalFree(argv);
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);

  std::wstring self = own_path();
  std::wstring name = self.substr(self.find_last_of(L"\\/") + 1);
  for (wchar_t& c : name) c = static_cast<wchar_t>(towlower(c));
  if (name == L"pdflatex.exe") return fake_tex();
  if (name == L"viewer.exe") {
    // A stand-in PDF viewer: records its one argument beside itself.
    const std::wstring folder = self.substr(0, self.find_last_of(L"\\/") + 1);
    write_file(folder + L"viewer-argument.txt", args.size() == 2 ? utf8(args[1]) : "?");
    return 0;
  }
  if (args.size() < 2) return 2;

  const std::wstring& mode = args[1];
  if (mode == L"args") {
    for (std::size_t i = 2; i < args.size(); ++i) {
      std::string line;
      for (unsigned char c : utf8(args[i])) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", c);
        line += hex;
      }
      write(out, line + "\n");
    }
    return 0;
  }
  if (mode == L"flood" && args.size() > 2) {
    std::size_t left = std::wcstoul(args[2].c_str(), nullptr, 10);
    const std::string chunk(4096, 'o');
    const std::string chunk_err(4096, 'e');
    while (left > 0) {
      const std::size_t n = left < chunk.size() ? left : chunk.size();
      write(out, chunk.substr(0, n));
      write(err, chunk_err.substr(0, n));
      left -= n;
    }
    return 0;
  }
  if (mode == L"exit" && args.size() > 2) {
    ExitProcess(static_cast<UINT>(std::wcstoul(args[2].c_str(), nullptr, 0)));
  }
  if (mode == L"cwd") {
    wchar_t buffer[32768];
    const DWORD length = GetCurrentDirectoryW(32768, buffer);
    write(out, utf8(std::wstring(buffer, length)));
    return 0;
  }
  if (mode == L"stdin") {
    char buffer[4096];
    DWORD got = 0;
    std::size_t total = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) &&
           got > 0) {
      total += got;
    }
    write(out, std::to_string(total));
    return 0;
  }
  // grandchild: starts a sleeping copy of itself and returns; tree: starts one and sleeps too.
  if ((mode == L"grandchild" || mode == L"tree") && args.size() > 2) {
    std::wstring line = L"\"" + self + L"\" sleep";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // Inherits our standard handles, so it holds the parent's pipes open.
    if (!CreateProcessW(self.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &info)) {
      return 3;
    }
    write_file(args[2], std::to_string(info.dwProcessId));
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    write(out, "started\n");
    if (mode == L"tree") Sleep(60000);
    return 0;
  }
  if (mode == L"vault" && args.size() > 2) {
    HANDLE file = CreateFileW(args[2].c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 4;
    std::string blob(1 << 24, '\0');
    DWORD got = 0;
    ReadFile(file, blob.data(), static_cast<DWORD>(blob.size()), &got, nullptr);
    CloseHandle(file);
    blob.resize(got);
    DATA_BLOB in{got, reinterpret_cast<BYTE*>(blob.data())};
    DATA_BLOB plain{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &plain)) {
      write(err, "CryptUnprotectData refused the vault\n");
      return 4;
    }
    const std::string text(reinterpret_cast<const char*>(plain.pbData), plain.cbData);
    LocalFree(plain.pbData);
    try {
      const nlohmann::json document = nlohmann::json::parse(text);
      write(out, document.at("latex_project").at("compile_log").get<std::string>());
    } catch (const std::exception& error) {
      write(err, std::string("not the document JSON: ") + error.what() + "\n");
      return 4;
    }
    return 0;
  }
  if (mode == L"sleep") {
    Sleep(60000);
    return 0;
  }
  return 2;
}

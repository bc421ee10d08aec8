/*
 * Exercises the toolchain helpers against real files, PATH and environment variables. tool_status
 * and command_exists look for executable programs on PATH; build_root and prepare_build_root
 * choose the build folder from XDG_DATA_HOME, HOME or TMPDIR and secure it; clean_build empties
 * that folder without following links; open_pdf checks a path before starting an opener by argv
 * and reaping it. Each test changes the environment through ScopedEnv objects scoped to the test
 * and writes inside TempDir folders.
 */
#include "latex/toolchain.hpp"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "latex/toolchain_test_support.hpp"
#include "support/processes.hpp"

namespace corvel {
namespace {

using testing::read_file;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_file;
using testing::write_script;

TEST(ToolStatus, ReportsExactlyTheProgramsOnPath) {
  TempDir bin;
  for (const char* name : {"pdflatex", "biber", "latexmk"}) write_script(bin.path() / name, "");
  // A file without execute permission and a directory named lualatex both sit on PATH, but neither
  // may count as a tool.
  write_file(bin.path() / "xelatex", "not executable");  // present but not a program
  std::filesystem::create_directory(bin.path() / "lualatex");
  ScopedEnv path("PATH", bin.path().string());

  // The designated initialisers leave every other field false, because only the three scripts
  // written above are executable programs.
  const LatexToolStatus expected{.latexmk = true, .pdflatex = true, .biber = true};
  EXPECT_EQ(tool_status(), expected);
  EXPECT_TRUE(command_exists("pdflatex"));
  EXPECT_FALSE(command_exists("bibtex"));
}

TEST(ToolStatus, FindsTheInstalledTexLive) {
  // This uses the machine's real PATH, so it passes only where all six tools are installed.
  const LatexToolStatus all{true, true, true, true, true, true};
  EXPECT_EQ(tool_status(), all);
}

TEST(BuildRoot, FollowsTheUserDataFolder) {
  {
    ScopedEnv data("XDG_DATA_HOME", "/data/home");
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(build_root(), std::filesystem::path("/data/home/Corvel/latex-build"));
  }
  {
    // A relative XDG_DATA_HOME is ignored, and the root falls back to HOME/.local/share.
    ScopedEnv data("XDG_DATA_HOME", "relative/data");  // not absolute: ignored
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(build_root(), std::filesystem::path("/home/someone/.local/share/Corvel/latex-build"));
  }
}

TEST(BuildRoot, WithoutDataFolderIsAFreshPrivateTempFolder) {
  TempDir tmp;
  ScopedEnv data("XDG_DATA_HOME", std::nullopt);
  ScopedEnv home("HOME", std::nullopt);
  ScopedEnv tmpdir("TMPDIR", tmp.path().string());
  // With neither variable set, the root lies under TMPDIR in a folder named after the effective
  // user id, for example corvel-1000 for uid 1000.
  const std::filesystem::path private_dir = tmp.path() / ("corvel-" + std::to_string(::geteuid()));
  EXPECT_EQ(build_root(), private_dir / "latex-build");

  // What is there first: a folder open to everyone with a planted file, then a link elsewhere.
  std::filesystem::create_directory(private_dir);
  ::chmod(private_dir.c_str(), 0777);
  write_file(private_dir / "planted", "x");
  TempDir elsewhere;
  // Round 0 meets the world-writable folder holding a planted file; round 1 meets a symlink to
  // another folder in its place. Each time prepare_build_root must end with a real directory owned
  // by this user, mode 0700, holding nothing from before.
  for (int round = 0; round < 2; ++round) {
    auto root = prepare_build_root();
    ASSERT_TRUE(root) << root.error();
    EXPECT_EQ(*root, private_dir / "latex-build");
    struct stat info {};
    // lstat reports a link as a link, so a symlink left at private_dir would fail the S_ISDIR
    // check.
    ASSERT_EQ(::lstat(private_dir.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // Masking with 07777 keeps the setuid, setgid and sticky bits, so any of them set would also
    // fail the comparison.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(info.st_uid, ::geteuid());
    EXPECT_FALSE(std::filesystem::exists(private_dir / "planted"));
    EXPECT_TRUE(std::filesystem::is_directory(*root));

    std::filesystem::remove_all(private_dir);
    std::filesystem::create_directory_symlink(elsewhere.path(), private_dir);
  }
  // The link's target must stay empty: nothing was created inside it by way of the link.
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
}

TEST(CleanBuild, RefusesAFolderNotNamedLatexBuild) {
  TempDir dir;
  write_file(dir.path() / "keep.txt", "precious");
  // Only a folder named exactly latex-build is cleaned; an extra suffix or a different case is
  // refused.
  for (const auto& root :
       {dir.path(), dir.path() / "latex-build-old", dir.path() / "Latex-Build"}) {
    auto cleaned = clean_build_dir(root);
    ASSERT_FALSE(cleaned);
    EXPECT_EQ(cleaned.error(), "Refusing to clean an unexpected build directory.");
  }
  EXPECT_EQ(read_file(dir.path() / "keep.txt"), "precious");
  // A refusal creates nothing, so the latex-build-old path never comes into existence.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "latex-build-old"));
}

TEST(CleanBuild, CreatesEmptiesAndNeverFollowsLinks) {
  TempDir data;
  ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
  const std::filesystem::path root = data.path() / "Corvel" / "latex-build";

  ASSERT_TRUE(clean_build());  // missing: created with its parents
  EXPECT_TRUE(std::filesystem::is_directory(root));
  EXPECT_TRUE(std::filesystem::is_empty(root));

  TempDir outside;
  write_file(outside.path() / "thesis.tex", "not ours to delete");
  std::filesystem::create_directory_symlink(outside.path(), root / "linked-folder");
  std::filesystem::create_symlink(outside.path() / "thesis.tex", root / "linked-file");
  std::filesystem::create_directories(root / "nested" / "deeper");
  write_file(root / "main.pdf", "%PDF");

  ASSERT_TRUE(clean_build());
  // Cleaning a folder that is already empty must succeed as well.
  ASSERT_TRUE(clean_build());  // twice in a row
  EXPECT_TRUE(std::filesystem::is_empty(root));
  // The links inside were removed as links; the file they reached outside is untouched.
  EXPECT_EQ(read_file(outside.path() / "thesis.tex"), "not ours to delete");
}

TEST(CleanBuild, RemovesALinkStandingInForTheFolderItself) {
  TempDir data;
  TempDir outside;
  write_file(outside.path() / "keep.txt", "precious");
  std::filesystem::create_directories(data.path() / "Corvel");
  // latex-build itself is a link to another folder; clean_build must leave a non-link there and
  // the target's file in place.
  std::filesystem::create_directory_symlink(outside.path(), data.path() / "Corvel" / "latex-build");
  ScopedEnv xdg("XDG_DATA_HOME", data.path().string());

  ASSERT_TRUE(clean_build());
  EXPECT_FALSE(std::filesystem::is_symlink(data.path() / "Corvel" / "latex-build"));
  EXPECT_EQ(read_file(outside.path() / "keep.txt"), "precious");
}

TEST(OpenPdf, RefusesAnythingButAnExistingRegularPdfByAbsolutePath) {
  TempDir dir;
  write_file(dir.path() / "main.pdf", "%PDF-1.5");
  write_file(dir.path() / "notes.txt", "text");
  std::filesystem::create_directory(dir.path() / "folder.pdf");
  std::filesystem::create_symlink(dir.path() / "notes.txt", dir.path() / "link.pdf");
  TempDir marker_dir;
  const auto marker = marker_dir.path() / "opened";
  const auto opener = marker_dir.path() / "opener";
  // The opener would record its arguments in marker; marker must never appear, proving no refused
  // path reached the opener.
  write_script(opener, "echo \"$@\" > '" + marker.string() + "'\n");

  const std::string base = dir.path().string();
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {"", "No PDF has been produced yet."},
      {"main.pdf", "Not an absolute path: main.pdf"},
      {base + "/notes.txt", "Not a PDF file: " + base + "/notes.txt"},
      {base + "/missing.pdf", "No such PDF file: " + base + "/missing.pdf"},
      {base + "/folder.pdf", "Not a regular file: " + base + "/folder.pdf"},
      {base + "/link.pdf", "Not a regular file: " + base + "/link.pdf"},
      {base + "/main.PDF.txt", "Not a PDF file: " + base + "/main.PDF.txt"},
      {std::string("/tmp/a.pdf\0.txt", 15), "Not a valid path."},
  };
  // The NUL case is built with an explicit length of 15 so the bytes after the NUL stay in the
  // string; link.pdf points at a text file and must still be refused as not regular.
  for (const auto& c : cases) {
    auto opened = open_pdf(c.path, opener.string());
    ASSERT_FALSE(opened) << c.path;
    EXPECT_EQ(opened.error(), c.error);
  }
  EXPECT_FALSE(std::filesystem::exists(marker));
}

// Zombie children of this process, from /proc.
int zombie_children() {
  int zombies = 0;
  const std::string me = std::to_string(::getpid());
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string stat = testing::read_proc_file(entry.path() / "stat");
    // The command name in /proc/<pid>/stat sits in parentheses and may hold spaces or ')', so
    // fields are read after the last ')': close + 2 skips ") " to reach the state letter, then the
    // parent pid.
    const std::size_t close = stat.rfind(')');
    // A text with no ')', or with fewer than four characters from it on, cannot hold both fields
    // and is skipped.
    if (close == std::string::npos || close + 4 > stat.size()) continue;
    std::istringstream fields(stat.substr(close + 2));
    std::string state, parent;
    fields >> state >> parent;
    if (state == "Z" && parent == me) ++zombies;
  }
  return zombies;
}

TEST(OpenPdf, StartsTheOpenerByArgvAndLeavesNoZombie) {
  TempDir dir;
  // A name a shell would act on: it must arrive as one argument, untouched.
  const auto pdf = dir.path() / "a b;$(touch pwned)&c.pdf";
  write_file(pdf, "%PDF-1.5");
  const auto marker = dir.path() / "opened";
  const auto opener = dir.path() / "opener";
  // The opener writes the argument count and each argument, each followed by |, to a temporary
  // file and then renames it, so marker appears only once complete and the poll below never reads
  // half a file.
  write_script(opener, "printf '%s|' \"$#\" \"$@\" > '" + marker.string() + ".tmp'\n" + "mv '" +
                           marker.string() + ".tmp' '" + marker.string() + "'\n");

  auto opened = open_pdf(pdf.string(), opener.string());
  ASSERT_TRUE(opened) << opened.error();
  // Polls up to 500 times at 10 ms, about five seconds in all.
  for (int i = 0; i < 500 && !std::filesystem::exists(marker); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // "1|" then the path means exactly one argument, the path unchanged by any shell.
  EXPECT_EQ(read_file(marker), "1|" + pdf.string() + "|");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "pwned"));
  // Starting at 1 makes the loop check at least once; the test passes only when open_pdf has
  // reaped the finished opener, leaving no zombie child of this process.
  int zombies = 1;
  for (int i = 0; i < 500 && zombies > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    zombies = zombie_children();
  }
  EXPECT_EQ(zombies, 0);
}

TEST(OpenPdf, ReportsAnOpenerThatCannotStart) {
  TempDir dir;
  write_file(dir.path() / "main.pdf", "%PDF-1.5");
  TempDir empty_path;
  // An empty PATH leaves xdg-open unfindable, so the default opener cannot start.
  ScopedEnv path("PATH", empty_path.path().string());
  auto opened = open_pdf((dir.path() / "main.pdf").string());
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), "no application is set to open PDF files (xdg-open is not installed)");
}

TEST(OpenPdf, ReportsAViewerThatIsMissingOrFails) {
  TempDir dir;
  write_file(dir.path() / "main.pdf", "%PDF-1.5");
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"exit 3\n", "no application is set to open PDF files"},
      {"exit 4\n", "no application is set to open PDF files"},
      {"exit 1\n", "the PDF viewer failed (opener ended with exit code 1)"},
      {"exit 0\n", ""},
  };
  // Exit codes 3 and 4 both mean no application is set, 1 means the viewer failed with its code
  // reported, and 0 is success.
  for (const auto& c : cases) {
    write_script(dir.path() / "opener", c.script);
    auto opened = open_pdf((dir.path() / "main.pdf").string(), (dir.path() / "opener").string());
    // An empty expected error marks the success case.
    if (*c.error == '\0') {
      EXPECT_TRUE(opened) << c.script;
    } else {
      ASSERT_FALSE(opened) << c.script;
      EXPECT_EQ(opened.error(), c.error);
    }
  }
}

}  // namespace
}  // namespace corvel

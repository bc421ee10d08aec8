// Costs of the compile pipeline around the TeX programs themselves.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "latex/compile.hpp"
#include "latex/toolchain.hpp"

extern char** environ;

namespace {

// A data folder of its own, so the user's build folder is never touched.
const std::filesystem::path& bench_data_dir() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvel-bench-XXXXXX").string();
    std::filesystem::path made = ::mkdtemp(pattern.data());
    ::setenv("XDG_DATA_HOME", made.c_str(), 1);
    std::atexit([] { std::filesystem::remove_all(bench_data_dir()); });
    return made;
  }();
  return dir;
}

// Starts a program by argv with all three standard streams on /dev/null and waits for it.
void spawn_and_wait(const char* program, std::vector<std::string> args,
                    const std::filesystem::path& dir) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program));
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = -1;
  if (::posix_spawnp(&pid, program, &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
}

void empty_folder(const std::filesystem::path& dir) {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
}

void BM_ToolStatus(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(corvel::tool_status());
}
BENCHMARK(BM_ToolStatus);

void BM_RunStepTrue(benchmark::State& state) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::vector<std::string> no_args;
  for (auto _ : state) benchmark::DoNotOptimize(corvel::run_step(dir, "/bin/true", no_args));
}
BENCHMARK(BM_RunStepTrue)->UseRealTime();

void BM_SpawnTrueDirectly(benchmark::State& state) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  for (auto _ : state) spawn_and_wait("/bin/true", {}, dir);
}
BENCHMARK(BM_SpawnTrueDirectly)->UseRealTime();

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// compile_project on the sample against the same latexmk command run directly in the same kind
// of folder. Both start from an empty build folder each time, so latexmk does the full work, and
// the two alternate so that a change in the machine's load hits both alike.
void BM_CompileSampleVersusLatexmk(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::filesystem::path build = bench_data_dir() / "Corvel" / "latex-build";
  const std::filesystem::path direct = bench_data_dir() / "direct-build";
  const corvel::LatexProject project = corvel::LatexProject::sample();
  const int pairs = static_cast<int>(state.range(0));
  std::vector<double> compile_ms;
  std::vector<double> direct_ms;
  for (auto _ : state) {
    for (int i = 0; i < pairs; ++i) {
      empty_folder(build);
      auto start = Clock::now();
      const corvel::LatexCompileResult result = corvel::compile_project(project);
      compile_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      if (!result.success) state.SkipWithError("compile failed");

      empty_folder(direct);
      std::ofstream(direct / "main.tex") << project.main_tex;
      std::ofstream(direct / "references.bib") << project.bibliography;
      start = Clock::now();
      spawn_and_wait(
          "latexmk",
          {"-pdf", "-file-line-error", "-interaction=nonstopmode", "-halt-on-error", "main.tex"},
          direct);
      direct_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      if (!std::filesystem::exists(direct / "main.pdf")) state.SkipWithError("no PDF");
    }
  }
  state.counters["compile_project_median_ms"] = median(compile_ms);
  state.counters["latexmk_median_ms"] = median(direct_ms);
  state.counters["ratio"] = median(compile_ms) / median(direct_ms);
}
BENCHMARK(BM_CompileSampleVersusLatexmk)->Arg(9)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

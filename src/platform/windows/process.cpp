#include "platform/process.hpp"

#include <chrono>
#include <cstdio>
#include <future>
#include <thread>
#include <vector>

#include "platform/program_lookup.hpp"
#include "platform/utf8_path.hpp"
#include "platform/windows/command_line.hpp"
#include "platform/windows/wide.hpp"

namespace corvel::platform {
namespace {

std::unexpected<std::string> failure() {
  return std::unexpected(last_error_text());
}

// Reads a pipe to its end on a thread of its own, so a program that fills one pipe while we
// would be blocked on the other can never stall.
std::future<std::string> drain(HANDLE pipe) {
  return std::async(std::launch::async, [pipe] {
    std::string data;
    char buffer[65536];
    DWORD got = 0;
    while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
      data.append(buffer, got);
    }
    return data;
  });
}

std::string status_text_of(DWORD code) {
  // Codes with the high bit set are NTSTATUS values (0xc0000005: access violation).
  if ((code & 0x80000000U) != 0) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(code));
    return text;
  }
  return "exit code: " + std::to_string(code);
}

// Handles the child may inherit, and no others: a pipe end of a concurrent run must never
// leak into this child and keep that run's pipe open.
class HandleList {
 public:
  explicit HandleList(std::vector<HANDLE> handles) : handles_(std::move(handles)) {}
  bool attach(STARTUPINFOEXW& startup) {
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (!::InitializeProcThreadAttributeList(list, 1, 0, &size)) return false;
    initialised_ = list;
    if (!::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                     handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
      return false;
    }
    startup.lpAttributeList = list;
    return true;
  }
  HandleList(const HandleList&) = delete;
  HandleList& operator=(const HandleList&) = delete;
  ~HandleList() {
    if (initialised_ != nullptr) ::DeleteProcThreadAttributeList(initialised_);
  }

 private:
  std::vector<HANDLE> handles_;
  std::vector<char> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST initialised_ = nullptr;
};

// A job that ends every process in it when its handle closes, so a TeX run that is abandoned,
// or a program it started and left behind, never outlives the run.
Handle kill_on_close_job() {
  Handle job(::CreateJobObjectW(nullptr, nullptr));
  if (!job.valid()) return job;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                 sizeof limits)) {
    job.reset();
  }
  return job;
}

}  // namespace

// The id is the run's kill-on-close job.
void end_process_tree(std::int64_t native_id) {
  ::TerminateJobObject(reinterpret_cast<HANDLE>(native_id), 1);
}

std::expected<ProcessOutput, std::string> run_process(const std::filesystem::path& working_dir,
                                                      std::string_view program,
                                                      std::span<const std::string> args,
                                                      ProcessControl* control) {
  if (control != nullptr && control->stopped()) return std::unexpected(kStoppedText);
  std::filesystem::path executable;
  if (program.find_first_of("/\\") != std::string_view::npos) {
    executable = path_from_utf8(program);
  } else if (auto found = find_program(program)) {
    executable = *found;
  } else {
    return std::unexpected(error_text(ERROR_FILE_NOT_FOUND));
  }

  std::vector<std::wstring> argv;
  argv.reserve(args.size() + 1);
  argv.push_back(widen(program));
  for (const std::string& arg : args) argv.push_back(widen(arg));
  std::wstring line = command_line(argv);

  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE raw_read = nullptr;
  HANDLE raw_write = nullptr;
  if (!::CreatePipe(&raw_read, &raw_write, &inheritable, 0)) return failure();
  Handle out_read(raw_read), out_write(raw_write);
  if (!::CreatePipe(&raw_read, &raw_write, &inheritable, 0)) return failure();
  Handle err_read(raw_read), err_write(raw_write);
  // Our ends stay ours.
  ::SetHandleInformation(out_read.get(), HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(err_read.get(), HANDLE_FLAG_INHERIT, 0);
  Handle input(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                             OPEN_EXISTING, 0, nullptr));
  if (!input.valid()) return failure();

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = input.get();
  startup.StartupInfo.hStdOutput = out_write.get();
  startup.StartupInfo.hStdError = err_write.get();
  HandleList inherited({input.get(), out_write.get(), err_write.get()});
  if (!inherited.attach(startup)) return failure();

  Handle job = kill_on_close_job();
  if (!job.valid()) return failure();

  PROCESS_INFORMATION info{};
  // Suspended until it is in the job, so nothing it starts can escape it.
  const DWORD flags = CREATE_NO_WINDOW | CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT |
                      EXTENDED_STARTUPINFO_PRESENT;
  const std::wstring folder = working_dir.wstring();
  if (!::CreateProcessW(executable.c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup.StartupInfo, &info)) {
    return failure();
  }
  Handle process(info.hProcess), thread(info.hThread);
  if (!::AssignProcessToJobObject(job.get(), process.get())) {
    const DWORD error = ::GetLastError();
    ::TerminateProcess(process.get(), 1);
    return std::unexpected(error_text(error));
  }
  // A stop that came in just before the start ends the new job at once.
  if (control != nullptr) control->begin(program, reinterpret_cast<std::int64_t>(job.get()));
  ::ResumeThread(thread.get());
  thread.reset();
  // Only the child holds the write ends now: they reach end-of-file when it (and anything it
  // started) is gone.
  out_write.reset();
  err_write.reset();
  input.reset();

  auto out = drain(out_read.get());
  auto err = drain(err_read.get());
  ::WaitForSingleObject(process.get(), INFINITE);
  DWORD code = 0;
  const bool known = ::GetExitCodeProcess(process.get(), &code) != 0;

  // Something the program started and left running may still hold the pipes open: once the
  // output has gone quiet for a moment, end the whole job.
  using namespace std::chrono_literals;
  if (out.wait_for(100ms) != std::future_status::ready ||
      err.wait_for(100ms) != std::future_status::ready) {
    ::TerminateJobObject(job.get(), 1);
  }
  ProcessOutput output;
  output.standard_output = out.get();
  output.standard_error = err.get();
  // Unregistered before the job handle closes.
  if (control != nullptr) control->end();
  job.reset();
  if (!known) {
    output.status_text = "status unknown: " + last_error_text();
    return output;
  }
  output.status_text = status_text_of(code);
  output.exited_zero = code == 0;
  return output;
}

}  // namespace corvel::platform

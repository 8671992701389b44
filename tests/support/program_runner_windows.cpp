// The test runner on Windows: CreateProcess, files and pipes.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <iostream>
#include <stdexcept>

#include "program_runner.h"

namespace {

constexpr auto kDeadlineMs = static_cast<DWORD>(
    std::chrono::duration_cast<std::chrono::milliseconds>(kDeadline).count());

// A path as Windows spells it: a Unix path (under wine) through drive Z:.
std::string windows_path(std::string path) {
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// The program started as `started_as` ("fitness_update" when empty, as
// typed where it is found by its name).
std::string command_line(const std::vector<std::string>& arguments,
                         const std::string& started_as) {
  std::string line =
      "\"" + (started_as.empty() ? "fitness_update" : started_as) + "\"";
  for (const std::string& argument : arguments) line += " \"" + argument + "\"";
  return line;
}

HANDLE inheritable_file(const std::string& path, bool write) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  return CreateFileA(
      windows_path(path).c_str(), write ? GENERIC_WRITE : GENERIC_READ,
      FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
      write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

PROCESS_INFORMATION start(const Scratch& scratch,
                          const std::vector<std::string>& arguments, HANDLE in,
                          HANDLE out, HANDLE err,
                          const std::string& started_as = "") {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  std::string line = command_line(arguments, started_as);
  std::string directory = windows_path(scratch.work());
  std::string program = windows_path(program_path());
  // Under load wine now and then fails to start a process that starts the
  // next time: a few tries, so that such a failure is not taken for the
  // program's.
  bool started = false;
  for (int attempt = 0; attempt < 5 && !started; ++attempt) {
    if (attempt > 0) {
      std::cerr << "program_runner: CreateProcess " << line << " failed ("
                << GetLastError() << "); trying again\n";
      Sleep(200);
    }
    std::string writable = line;  // CreateProcessA may change it
    started =
        CreateProcessA(program.c_str(), writable.data(), nullptr, nullptr, TRUE,
                       0, nullptr, directory.c_str(), &startup, &process) != 0;
  }
  if (!started) {
    throw std::runtime_error("CreateProcess " + line + " (" +
                             std::to_string(GetLastError()) + ")");
  }
  CloseHandle(process.hThread);
  return process;
}

DWORD exit_code(HANDLE process) {
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  return code;
}

int exit_status(HANDLE process) { return static_cast<int>(exit_code(process)); }

// Whether a process that ended with `code` having written nothing was never
// run: wine's loader ended it before the program began (a DLL not found or
// not initialised, an image it could not load). The program's own statuses
// are below 256, so none of them is taken for one.
bool start_failed(DWORD code) {
  switch (code) {
    case 0xC0000135:  // STATUS_DLL_NOT_FOUND
    case 0xC0000138:  // STATUS_ORDINAL_NOT_FOUND
    case 0xC0000139:  // STATUS_ENTRYPOINT_NOT_FOUND
    case 0xC0000142:  // STATUS_DLL_INIT_FAILED
    case 0xC000007B:  // STATUS_INVALID_IMAGE_FORMAT
      return true;
    default:
      return false;
  }
}

// One run of the program as `options` say; *code is its exit code as
// Windows gives it, whole.
Run_result run_once(const Scratch& scratch, const Run_options& options,
                    DWORD* code);

}  // namespace

bool running_as_root() { return false; }

Run_result run_program(const Scratch& scratch, const Run_options& options) {
  DWORD code = 0;
  Run_result result = run_once(scratch, options, &code);
  // A start that wine failed before the program ran is made once more; a
  // program that ran is never run again, whatever it did.
  if (start_failed(code) && result.out.empty() && result.err.empty()) {
    std::cerr << "program_runner: "
              << command_line(options.arguments, options.started_as)
              << " ended with status 0x" << std::hex << code << std::dec
              << " before it wrote anything: wine failed to start it; "
                 "starting it once more\n";
    result = run_once(scratch, options, &code);
  }
  return result;
}

namespace {

Run_result run_once(const Scratch& scratch, const Run_options& options,
                    DWORD* code) {
  scratch.write("stdin", options.input);
  HANDLE in = nullptr;
  if (options.stdin_kind == Run_options::Stdin::kFile) {
    in = inheritable_file(options.stdin_path.empty() ? scratch.root() + "/stdin"
                                                     : options.stdin_path,
                          false);
  } else if (options.stdin_kind == Run_options::Stdin::kDevNull) {
    in = inheritable_file("NUL", false);
  }
  HANDLE out = nullptr;
  if (!options.stdout_closed) {
    out = inheritable_file(options.stdout_path.empty()
                               ? scratch.root() + "/stdout"
                               : options.stdout_path,
                           true);
  }
  HANDLE err = options.stderr_closed
                   ? nullptr
                   : inheritable_file(scratch.root() + "/stderr", true);
  PROCESS_INFORMATION process =
      start(scratch, options.arguments, in, out, err, options.started_as);
  for (HANDLE handle : {in, out, err}) {
    if (handle != nullptr) CloseHandle(handle);
  }
  bool ended =
      WaitForSingleObject(process.hProcess,
                          static_cast<DWORD>(options.deadline.count())) ==
      WAIT_OBJECT_0;
  if (!ended) {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  EXPECT_TRUE(ended) << "the program did not end within the deadline";
  Run_result result;
  *code = exit_code(process.hProcess);
  result.status = static_cast<int>(*code);
  CloseHandle(process.hProcess);
  if (!options.stdout_closed && options.stdout_path.empty()) {
    result.out = scratch.read("stdout");
  }
  if (!options.stderr_closed) result.err = scratch.read("stderr");
  return result;
}

}  // namespace

struct Conversation::Process {
  HANDLE process = nullptr;
  HANDLE to_program = nullptr;
  HANDLE from_program = nullptr;
};

std::int64_t Conversation::pid() const {
  return GetProcessId(process_->process);
}

std::string work_folder(const Scratch& scratch) {
  return windows_path(scratch.work());
}

Conversation::Conversation(const Scratch& scratch,
                           const Conversation_options& options)
    : process_(new Process) {
  if (options.terminal) {
    throw std::runtime_error("a conversation at a terminal is POSIX only");
  }
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE in_read = nullptr;
  HANDLE out_write = nullptr;
  if (!CreatePipe(&in_read, &process_->to_program, &inherit, 0) ||
      !CreatePipe(&process_->from_program, &out_write, &inherit, 0)) {
    throw std::runtime_error("CreatePipe");
  }
  SetHandleInformation(process_->to_program, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(process_->from_program, HANDLE_FLAG_INHERIT, 0);
  HANDLE err = options.err_with_out
                   ? out_write
                   : inheritable_file(scratch.root() + "/stderr", true);
  PROCESS_INFORMATION process =
      start(scratch, options.arguments, in_read, out_write, err);
  CloseHandle(in_read);
  CloseHandle(out_write);
  if (err != out_write) CloseHandle(err);
  process_->process = process.hProcess;
}

Conversation::~Conversation() {
  if (process_->to_program != nullptr) CloseHandle(process_->to_program);
  CloseHandle(process_->from_program);
  if (process_->process != nullptr) {
    TerminateProcess(process_->process, 1);
    WaitForSingleObject(process_->process, INFINITE);
    CloseHandle(process_->process);
  }
  delete process_;
}

bool Conversation::read_some(int wait_ms) {
  DWORD available = 0;
  if (!PeekNamedPipe(process_->from_program, nullptr, 0, nullptr, &available,
                     nullptr)) {
    return false;  // the program closed its end
  }
  if (available == 0) {
    Sleep(static_cast<DWORD>(wait_ms < 10 ? wait_ms : 10));
    return true;
  }
  char chunk[4096];
  DWORD n = 0;
  if (!ReadFile(process_->from_program, chunk,
                available < sizeof chunk ? available : sizeof chunk, &n,
                nullptr) ||
      n == 0) {
    return false;
  }
  seen_.append(chunk, n);
  return true;
}

void Conversation::answer(const std::string& text) {
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(process_->to_program, text.data(),
                        static_cast<DWORD>(text.size()), &written, nullptr));
  ASSERT_EQ(written, text.size());
}

void Conversation::close_input() {
  CloseHandle(process_->to_program);
  process_->to_program = nullptr;
}

int Conversation::end_by(int) {
  ADD_FAILURE() << "signals are POSIX only";
  return -1;
}

int Conversation::wait_for_exit() {
  bool ended =
      WaitForSingleObject(process_->process, kDeadlineMs) == WAIT_OBJECT_0;
  if (!ended) {
    ADD_FAILURE() << "the program did not end within the deadline";
    TerminateProcess(process_->process, 1);
    WaitForSingleObject(process_->process, INFINITE);
  }
  int status = exit_status(process_->process);
  CloseHandle(process_->process);
  process_->process = nullptr;
  return status;
}

#include "program_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

const char* program_path() { return FITNESS_UPDATE_BINARY; }

bool running_as_root() { return geteuid() == 0; }

Scratch::Scratch() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
      "/fitness_update_test.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp");
  root_ = name.data();
  fs::create_directory(work());
  // Let an unprivileged run create and change files in the work directory.
  fs::permissions(root_, fs::perms::all);
  fs::permissions(work(), fs::perms::all);
}

Scratch::~Scratch() {
  std::error_code ignored;
  // A test may have taken permissions away; give them back before removing.
  for (auto it = fs::recursive_directory_iterator(root_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (!it->is_symlink())
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add,
                      ignored);
  }
  fs::remove_all(root_, ignored);
}

void Scratch::write(const std::string& name, const std::string& bytes) const {
  std::ofstream file(root_ + "/" + name, std::ios::binary | std::ios::trunc);
  file << bytes;
  if (!file.flush()) throw std::runtime_error("cannot write " + name);
}

std::string Scratch::read(const std::string& name) const {
  std::ifstream file(root_ + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

bool Scratch::exists(const std::string& name) const {
  struct stat st;
  return lstat((root_ + "/" + name).c_str(), &st) == 0;
}

Run_result run_program(const Scratch& scratch, const std::string& input) {
  Run_options options;
  options.input = input;
  return run_program(scratch, options);
}

Run_result run_program(const Scratch& scratch, const Run_options& options) {
  scratch.write("stdin", options.input);
  std::string in = scratch.root() + "/stdin";
  std::string out = scratch.root() + "/stdout";
  std::string err = scratch.root() + "/stderr";
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    close(0);
    if (options.stdin_kind == Run_options::Stdin::kFile) {
      (void)open(in.c_str(), O_RDONLY);
    } else if (options.stdin_kind == Run_options::Stdin::kDevNull) {
      (void)open("/dev/null", O_RDONLY);
    }
    if (options.file_size_limit != RLIM_INFINITY) {
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit = {options.file_size_limit, options.file_size_limit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.unprivileged && (setgroups(0, nullptr) != 0 ||
                                 setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(126);
    }
    if (chdir(scratch.work().c_str()) != 0) _exit(126);
    execl(program_path(), program_path(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  Run_result result;
  result.status =
      WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  result.out = scratch.read("stdout");
  result.err = scratch.read("stderr");
  return result;
}

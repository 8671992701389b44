// A CSV file dropped on the Windows program: the offer to import it.

#include "dropped_file.h"

#include <string_view>

#include "exit_status.h"
#include "file_names.h"
#include "message.h"
#include "ordinary_file.h"
#include "platform.h"
#include "roster_import.h"
#include "stop.h"

namespace {

// Where the folder part of `path` ends (after its last separator), 0 when
// it has none.
std::size_t name_start(std::string_view path) {
  std::size_t last = path.find_last_of(platform::kWindows ? "\\/:" : "/");
  return last == std::string_view::npos ? 0 : last + 1;
}

}  // namespace

bool is_dropped_csv(const std::vector<std::string>& arguments) {
  if (!platform::kWindows || arguments.size() != 1 ||
      !ends_in_csv(arguments[0]) || !platform::console_window_of_its_own()) {
    return false;
  }
  return is_readable_ordinary_file(arguments[0]);
}

int import_dropped_csv(Console& console, const std::string& path) {
  const std::size_t start = name_start(path);
  const std::string name = path.substr(start);
  std::string folder = path.substr(0, start);
  const std::string separator = platform::kWindows ? "\\" : "/";
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') {
    folder += separator;
  }
  console.out << "Make " << escaped(folder) << kRosterFile << " from "
              << escaped(name)
              << "? Press Enter to import, or close this window:" << std::flush;
  std::string enter;
  if (!std::getline(console.in, enter)) return kExitIncomplete;
  platform::Error error;
  if (!folder.empty() && !platform::change_folder(folder.c_str(), &error)) {
    return say_stop(console, stop_for(kExitNoInput, folder, error));
  }
  return import_roster(console, name);
}

// A CSV file dropped on the Windows program: the offer to import it.

#include "dropped_file.h"

#include <string_view>

#include "exit_status.h"
#include "failure_words.h"
#include "file_names.h"
#include "message.h"
#include "ordinary_file.h"
#include "platform.h"
#include "roster_import.h"
#include "stop.h"

bool is_dropped_csv(const std::vector<std::string>& arguments) {
  // The order matters: arguments[0] may be read only once the count is known to be 1, and the file
  // is looked at last.
  if (!platform::traits().files_dropped_on_program || arguments.size() != 1 ||
      !ends_in_csv(arguments[0]) || !platform::console_window_of_its_own()) {
    return false;
  }
  return is_readable_ordinary_file(arguments[0]);
}

int import_dropped_csv(Console& console, const std::string& path) {
  const platform::Path_parts parts = platform::split_path(path);
  const std::string name(parts.name);
  const std::string folder(parts.folder);
  console.out << "Make " << escaped(folder) << kRosterFile << " from "
              << escaped(name)
              << "? Press Enter to import, or close this window:" << std::flush;
  std::string enter;
  // Any line counts as consent, whatever it holds; only the end of input or a failed read
  // declines.
  if (!std::getline(console.in, enter)) return kExitIncomplete;
  platform::Error error;
  // An empty folder means the current one already holds the file. After the change the bare name
  // finds the CSV, where a relative `path` might no longer do so.
  if (!folder.empty() && !platform::change_folder(folder.c_str(), &error)) {
    Failure not_entered;
    not_entered.what = Failure::What::kOpenToReadFailed;
    not_entered.file = folder;
    not_entered.error = error;
    return say_stop(console, not_entered);
  }
  return import_roster(console, name);
}

#include "command_line.h"

#include <ostream>
#include <string_view>

#include "message.h"
#include "platform.h"
#include "roster_check.h"
#include "text_output.h"
#include "update_run.h"
#include "version.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: fitness_update [--resume | --check | --help | --version]\n"
    "\n"
    "Brings a class roster up to date with the results of a physical-fitness\n"
    "test. Run it in the folder that holds the roster store.dat: it shows\n"
    "each student, asks for the 2.4 km run time, the chin-ups (male students)\n"
    "and the sit-ups, and writes stud_rec.dat, one line per student, each\n"
    "saved as soon as the student is answered. What stud_rec.dat held before\n"
    "is kept in stud_rec.dat~.\n"
    "\n"
    "  --resume   go on after the students already saved in stud_rec.dat\n"
    "  --check    check store.dat for mistakes; asks nothing, writes nothing\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "Exit status:\n"
    "   0  every student saved (--check: nothing found)\n"
    "   1  the answers ended or were interrupted early (--check: only likely\n"
    "      mistakes found)\n"
    "  64  an argument it does not take\n"
    "  65  store.dat is malformed, or stud_rec.dat holds another roster's\n"
    "      results (--resume)\n"
    "  66  store.dat cannot be read\n"
    "  73  stud_rec.dat cannot be written, is store.dat, or its previous\n"
    "      contents cannot be kept in stud_rec.dat~\n"
    "  74  a write to stud_rec.dat or to standard output failed\n"
    "\n"
    "More in the manual: man fitness_update\n";

// The reason a write to console.out failed, or nullptr when none did.
const char* output_failure(Console& console) {
  if (!console.out.bad()) return nullptr;
  const auto* buffer = dynamic_cast<const Text_outbuf*>(console.out.rdbuf());
  return buffer != nullptr && buffer->error() != 0
             ? platform::error_text(buffer->error())
             : "write failed";
}

int run(const std::vector<std::string>& arguments, Console& console) {
  if (arguments.empty()) return update_run(console);
  if (arguments.size() == 1) {
    const std::string& option = arguments[0];
    if (option == "--resume") return update_run(console, Run_start::kResume);
    if (option == "--check") return check_roster(console);
    if (option == "--version") {
      console.out << "fitness_update " << FITNESS_UPDATE_VERSION << std::endl;
      return kExitOk;
    }
    if (option == "--help" || option == "-h") {
      console.out << kUsage << std::flush;
      return kExitOk;
    }
  }
  // The first argument it does not take: the only one, or the second.
  std::string quoted = quote(arguments[arguments.size() > 1 ? 1 : 0]);
  console.err << "fitness_update: unexpected argument '"
              << quoted.substr(1, quoted.size() - 2)
              << "'; it takes none (try 'fitness_update --help')" << std::endl;
  return kExitUsage;
}

}  // namespace

int fitness_update(const std::vector<std::string>& arguments,
                   Console& console) {
  int status = run(arguments, console);
  console.out.flush();
  if (const char* reason = output_failure(console)) {
    report(console.err, "standard output", reason);
    if (status == kExitOk) status = kExitWriteFailed;
  }
  return status;
}

#ifndef FITNESS_UPDATE_ORDINARY_FILE_H_
#define FITNESS_UPDATE_ORDINARY_FILE_H_

#include <string>

// Whether `path` names an ordinary file (no folder, device or pipe) that
// the program can open for reading. Opens it to see and closes it again;
// changes nothing, and a failure only makes the answer false.
bool is_readable_ordinary_file(const std::string& path);

#endif  // FITNESS_UPDATE_ORDINARY_FILE_H_

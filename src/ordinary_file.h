#ifndef FITNESS_UPDATE_ORDINARY_FILE_H_
#define FITNESS_UPDATE_ORDINARY_FILE_H_

#include <string>

// Whether `path` names an ordinary file (no folder, device or pipe) that
// the program can open for reading. Opens it to see and closes it again;
// changes nothing, and a failure only makes the answer false.
bool is_readable_ordinary_file(const std::string& path);

// What opening `path` for reading finds there. Opens it to see and closes
// it again; changes nothing.
struct File_found {
  bool opens = false;    // something at `path` opens for reading
  bool missing = false;  // nothing is there (the open found no such file)
  // It opens and the system tells that it is no ordinary file (a folder, a
  // device or a pipe), or cannot tell that it is one.
  bool not_ordinary = false;
  // The permission bits of what opens, unless it is not_ordinary; 0 where
  // the system keeps or tells none.
  unsigned mode = 0;
};
File_found look_at_file(const std::string& path);

#endif  // FITNESS_UPDATE_ORDINARY_FILE_H_

#ifndef FITNESS_UPDATE_SAVE_FILE_H_
#define FITNESS_UPDATE_SAVE_FILE_H_

#include <string>
#include <string_view>

// Saves `bytes` as the file `path` so that it is never seen half written:
// they go to a new file beside it (created exclusively, never through an
// existing name or link, with permission bits `mode`), are handed to the
// disk, and that file is then renamed onto `path`, replacing an older one.
// On failure returns false with the platform's error number in `error`;
// `path` then stays as it was and the new file is removed.
bool save_whole_file(const std::string& path, std::string_view bytes,
                     unsigned mode, int& error);

#endif  // FITNESS_UPDATE_SAVE_FILE_H_

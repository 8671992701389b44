// The encoding a roster's names are read in on this system.

#include "roster_encoding.h"

#include <cstdint>

#include "platform.h"

// Tells a UTF-16 file by its first bytes and words the advice for it. roster_saved_as_utf16()
// gathers those bytes from a descriptor, hands them to saved_as_utf16() and rewinds.
bool saved_as_utf16(std::string_view head) {
  head = head.substr(0, kRosterHeadSize);
  if (head.substr(0, 2) == "\xFF\xFE" || head.substr(0, 2) == "\xFE\xFF") {
    return true;
  }
  // With no line end, find_first_of() gives npos and substr() keeps the whole head. Without a
  // mark, "25" in UTF-16 still shows itself by the NUL beside each digit.
  std::string_view first_line = head.substr(0, head.find_first_of("\n\r"));
  return first_line.find('\0') != std::string_view::npos;
}

std::string saved_as_utf16_advice(Utf16_file file) {
  std::string text = "saved as UTF-16 (\"Unicode\"); ";
  switch (file) {
    case Utf16_file::kRoster:
      return text + "save it as UTF-8 or ANSI text and run again";
    case Utf16_file::kCsv:
      return text +
             "in Excel save it as \"CSV UTF-8 (Comma delimited)\", or in "
             "Notepad choose the encoding \"UTF-8\", and run again";
  }
  return text;
}

bool roster_saved_as_utf16(int fd, bool* utf16, platform::Error* error) {
  *utf16 = false;
  platform::File_info info;
  if (!platform::file_info(fd, &info, error)) return false;
  if (!info.regular) return true;
  char head[kRosterHeadSize];
  std::size_t size = 0;
  // One read may hand out less than the first line; read on to its end.
  while (size < sizeof head &&
         std::string_view(head, size).find_first_of("\n\r") ==
             std::string_view::npos) {
    std::int64_t n =
        platform::read_some(fd, head + size, sizeof head - size, error);
    if (n < 0) return false;
    // The end of the file came before a line end; what was read is judged as it is, even if empty.
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
  }
  // The rewind comes before the verdict, so a failed one leaves *utf16 false.
  if (!platform::seek(fd, 0, error)) return false;
  *utf16 = saved_as_utf16(std::string_view(head, size));
  return true;
}

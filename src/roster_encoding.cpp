/*
 * Judges the encoding from raw bytes; without a line feed, all of head is searched.
 */
#include "roster_encoding.h"

bool saved_as_utf16(std::string_view head) {
  if (head.substr(0, 2) == "\xFF\xFE" || head.substr(0, 2) == "\xFE\xFF") {
    return true;
  }
  return head.substr(0, head.find('\n')).find('\0') != std::string_view::npos;
}

// The one UTF-8 check of the program.

#include "utf8.h"

namespace {

// The length of the sequence that `lead` begins, 0 for a byte that begins
// none.
std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether `second` may follow `lead`.
bool second_fits(unsigned char lead, unsigned char second) {
  if ((second & 0xC0) != 0x80) return false;
  if (lead == 0xE0) return second >= 0xA0;
  if (lead == 0xED) return second < 0xA0;
  if (lead == 0xF0) return second >= 0x90;
  if (lead == 0xF4) return second < 0x90;
  return true;
}

}  // namespace

bool utf8_but_tail(std::string_view text, std::size_t* open_tail) {
  *open_tail = 0;
  for (std::size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = sequence_length(lead);
    if (length == 0) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if (i + k == text.size()) {
        *open_tail = k;
        return true;
      }
      auto next = static_cast<unsigned char>(text[i + k]);
      if (k == 1 ? !second_fits(lead, next) : (next & 0xC0) != 0x80) {
        return false;
      }
    }
    i += length;
  }
  return true;
}

bool is_utf8(std::string_view text) {
  std::size_t open_tail = 0;
  return utf8_but_tail(text, &open_tail) && open_tail == 0;
}

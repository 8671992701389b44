// The operator's dialogue streams, and the standard console.

#include "console.h"

#include <cstdint>
#include <cstring>

#include "platform.h"
#include "text_encoding.h"
#include "text_output.h"

void connect_dialogue(Text_input& in, std::ostream& out, std::ostream& err) {
  // A tied stream would be flushed at each formatted read, even one served from the buffer;
  // show_before_wait() flushes only when the read would wait.
  in.tie(nullptr);
  in.show_before_wait(&out);
  err.tie(&out);
}

void put_text(std::ostream& out, std::string_view text) {
  const auto size = static_cast<std::streamsize>(text.size());
  if (out.good() && out.tie() == nullptr &&
      !(out.flags() & std::ios_base::unitbuf)) {
    // A short count is the only sign of failure sputn() gives, so badbit is set here as write()
    // would set it.
    if (out.rdbuf()->sputn(text.data(), size) != size) {
      out.setstate(std::ios_base::badbit);
    }
    return;
  }
  out.write(text.data(), size);
}

void Console::new_line_if_prompt_open(std::ostream& stream) const {
  out.flush();
  if (platform::standard_output_line_open()) stream << '\n';
}

Console& standard_console() {
  // Statics are destroyed in reverse order, so err, tied to out, goes before out does.
  static Text_input in(platform::kStandardInput);
  static Text_output out(platform::kStandardOutput);
  static Text_output err(platform::kStandardError);
  static Console console = [] {
    connect_dialogue(in, out, err);
    Console made{in, out, err, &out};
    made.typed = platform::is_terminal(platform::kStandardInput);
    made.names_in_utf8 =
        platform::terminal_shows_utf8(platform::kStandardOutput);
    return made;
  }();
  return console;
}

void type_in_encoding_of(std::string_view name) {
  // Eight bytes at a time: every student's name is looked at.
  std::uint64_t high = 0;
  std::size_t i = 0;
  for (; i + 8 <= name.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, name.data() + i, 8);
    high |= word;
  }
  for (; i < name.size(); ++i) high |= static_cast<unsigned char>(name[i]);
  // ORing keeps a top bit that was set in some byte: "José" in Windows-1252 ends in E9, which
  // leaves 0x80 in `high`, and a lone E9 is not UTF-8, so kAnsi is chosen.
  if ((high & 0x8080808080808080u) == 0) return;
  platform::set_typed_text(is_utf8(name) ? platform::Typed_text::kUtf8
                                         : platform::Typed_text::kAnsi);
}

// The ="TEXT" formula by which an exported cell keeps its text.

#include "kept_text.h"

#include "characters.h"
#include "text_encoding.h"

namespace {

bool is_control(unsigned char byte) { return byte < 0x20 || byte == 0x7f; }

}  // namespace

std::string kept_text_formula(std::string_view bytes) {
  std::string formula;
  append_kept_text_formula(bytes, &formula);
  return formula;
}

void append_kept_text_formula(std::string_view bytes, std::string* out) {
  const bool utf8 = is_utf8(bytes);
  std::string& formula = *out;
  const std::size_t start = formula.size();
  formula += '=';
  bool in_quotes = false;
  auto join = [&]() {
    if (formula.size() > start + 1) formula += '&';
  };
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    if (is_control(byte) || (byte > 127 && !utf8)) {
      if (in_quotes) formula += '"';
      in_quotes = false;
      join();
      formula += "CHAR(" + std::to_string(byte) + ")";
      continue;
    }
    if (!in_quotes) {
      join();
      formula += '"';
      in_quotes = true;
    }
    if (c == '"') formula += '"';
    formula += c;
  }
  if (in_quotes) formula += '"';
  if (formula.size() == start + 1) formula += "\"\"";
}

namespace {

// Walks the formula `cell`, handing its text to `run` (a run of bytes) and
// `byte` (one of CHAR(N)) in order; false, part way through, when `cell` is
// no such formula.
template <typename Run, typename Byte>
bool walk_formula(std::string_view cell, Run run, Byte byte) {
  if (cell.size() < 3 || cell[0] != '=') return false;
  std::size_t at = 1;
  for (;;) {
    if (cell.substr(at, 1) == "\"") {
      for (++at;;) {
        const std::size_t quote = cell.find('"', at);
        if (quote == std::string_view::npos) return false;
        run(cell.substr(at, quote - at));
        at = quote + 1;
        if (cell.substr(at, 1) != "\"") break;  // the closing quote
        run(cell.substr(at, 1));                // a doubled one
        ++at;
      }
    } else if (cell.substr(at, 5) == "CHAR(") {
      at += 5;
      int value = 0;
      std::size_t digits = 0;
      for (; at < cell.size() && is_digit(cell[at]) && digits < 3;
           ++at, ++digits) {
        value = value * 10 + (cell[at] - '0');
      }
      if (digits == 0 || value > 255 || cell.substr(at, 1) != ")") {
        return false;
      }
      ++at;
      byte(static_cast<char>(value));
    } else {
      return false;
    }
    if (at == cell.size()) break;
    if (cell[at] != '&') return false;
    ++at;
  }
  return true;
}

}  // namespace

bool kept_text_of(std::string_view cell, std::string* bytes) {
  // Checked whole first, so that *bytes is kept when it is no formula, and
  // then written into *bytes, whose room is reused.
  if (!walk_formula(
          cell, [](std::string_view) {}, [](char) {})) {
    return false;
  }
  bytes->clear();
  (void)walk_formula(
      cell, [bytes](std::string_view run) { bytes->append(run); },
      [bytes](char byte) { bytes->push_back(byte); });
  return true;
}

#ifndef FITNESS_UPDATE_TEST_STREAMS_H_
#define FITNESS_UPDATE_TEST_STREAMS_H_

#include <istream>
#include <sstream>
#include <string>
#include <utility>

#include "console.h"
#include "text_input.h"

// Everything `in` still yields, by one-character reads, after clearing its
// state.
inline std::string rest_of(std::istream& in) {
  in.clear();
  std::string rest;
  for (int c; (c = in.get()) != EOF;) rest.push_back(static_cast<char>(c));
  return rest;
}

// A string buffer that counts how often it is flushed.
struct Counting_buf : std::stringbuf {
  int syncs = 0;
  int sync() override { return ++syncs, 0; }
};

// A console whose answers come from memory, handed out a few bytes at a
// time, and whose output and messages are kept.
struct Memory_console {
  explicit Memory_console(std::string answers, std::size_t block = 3)
      : in(std::move(answers), block) {}
  Text_input in;
  std::ostringstream out;
  std::ostringstream err;
  Console console{in, out, err};
};

#endif  // FITNESS_UPDATE_TEST_STREAMS_H_

// Writes a roster of N students and the answers for them, shaped so that a
// results line is the student line's columns 1-33 followed by the answers
// as typed: the first student is male, so every decimal field is written
// with two decimals, and each field already holds exactly that text.
// Usage: generate N ROSTER ANSWERS

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: generate N ROSTER ANSWERS\n");
    return 2;
  }
  long students = std::strtol(argv[1], nullptr, 10);
  std::FILE* roster = std::fopen(argv[2], "w");
  std::FILE* answers = std::fopen(argv[3], "w");
  if (roster == nullptr || answers == nullptr) {
    std::perror("generate");
    return 1;
  }
  std::fprintf(roster, "%ld\n", students);
  for (long i = 0; i < students; ++i) {
    bool male = i % 2 == 0;
    char name[32];
    std::snprintf(name, sizeof name, "Student %07ld", i);
    std::fprintf(roster, "%-25s%c%2ld.%02ld%2ld\n", name, male ? 'M' : 'F',
                 10 + i % 90, i * 7 % 100, 10 + i % 89);
    std::fprintf(answers, "%02ld:%02ld\n", 8 + i % 10, i % 60);
    if (male) std::fprintf(answers, "%2ld\n", 10 + i % 15);
    std::fprintf(answers, "%2ld\n", 20 + i % 40);
  }
  return std::fclose(roster) == 0 && std::fclose(answers) == 0 ? 0 : 1;
}

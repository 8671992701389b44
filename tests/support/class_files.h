#ifndef FITNESS_UPDATE_CLASS_FILES_H_
#define FITNESS_UPDATE_CLASS_FILES_H_

#include <string>

// A student line, or the start of a results line: `name` padded with blanks
// to the 25 bytes of its columns, then `rest`, then "\n".
inline std::string student_line(const std::string& name,
                                const std::string& rest) {
  std::string line = name;
  if (line.size() < 25) line.append(25 - line.size(), ' ');
  return line + rest + "\n";
}

// A class of two female students and two male ones, the first female, and
// what a run writes for them (the decimal field of the last female student
// in fixed notation, after a male line).
const std::string kClassRoster = "4\n" + student_line("Ann Lee", "F1.6  15") +
                                 student_line("Bob Lim", "M12.5 7 ") +
                                 student_line("Cy Tan", "M-2.5 -3") +
                                 student_line("Di Ong", "F.5   9 ");
const std::string kClassResults = "4\n" +
                                  student_line("Ann Lee", "F1.6  1512:30  30") +
                                  student_line("Bob Lim", "M12.507 10:058 30") +
                                  student_line("Cy Tan", "M-2.50-39:45 127 ") +
                                  student_line("Di Ong", "F0.50 9 9:05   0 ");

#endif  // FITNESS_UPDATE_CLASS_FILES_H_

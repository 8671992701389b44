#ifndef FITNESS_UPDATE_DIALOGUE_TEXTS_H_
#define FITNESS_UPDATE_DIALOGUE_TEXTS_H_

#include <string>

// The dialogue's texts as the program must write them, spelled out here
// rather than taken from the program, for the tests that run it.
const std::string kStart = "after decclaration\\ \n";
const std::string kMaleRun = "Enter 2.4Km Run time in MM:SS (min sec format) ";
const std::string kFemaleRun = "2.4Km road run time in MM:SS (min ses forMAT) ";
const std::string kChinups = "Enter no of chinups in  1 minute : ";
const std::string kSitups = "Enter no of situps in  1 minute :";

// The echo line for a student, with its empty line before it.
inline std::string echo(const std::string& name, char sex) {
  return "\nStudent: " + name + " (" + sex + ")\n";
}

#endif  // FITNESS_UPDATE_DIALOGUE_TEXTS_H_

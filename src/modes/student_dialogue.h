#ifndef FITNESS_UPDATE_STUDENT_DIALOGUE_H_
#define FITNESS_UPDATE_STUDENT_DIALOGUE_H_

#include <cstdint>
#include <ostream>

#include "console.h"
#include "female_physical.h"
#include "male_physical.h"
#include "stop.h"
#include "studrec.h"

// One student's turn: the echo line, then the questions of the male or the
// female record, chosen by the sex character (exactly M is male).

// Shows `record` and asks for its results; `student` is its number in the
// roster, named in the advice of a slip (see typing_slips.h). Returns whether
// every answer came.
bool ask_student(Console& console, const Studrec& record, Male_physical& male,
                 Female_physical& female, std::int32_t student = 0);

// Writes the results line of the student just asked to `out`.
void write_student(std::ostream& out, const Studrec& record,
                   const Male_physical& male, const Female_physical& female);

// Why the operator's answers stopped before a student was complete.
Stop answers_ended(const Console& console);

#endif  // FITNESS_UPDATE_STUDENT_DIALOGUE_H_

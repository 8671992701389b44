// Whether a stop refuses what a file holds.

#include "stop.h"

bool refuses_contents(const Stop& stop) {
  return stop.failure && refuses_contents(*stop.failure);
}

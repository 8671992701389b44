// A file of the text floor that includes a header of the files floor above
// it. The build must refuse it: the test upward_include builds it and
// expects the compiler to fail, and beside_include shows that the same file
// with a header of its own floor builds, so that the failure is the
// include's.
#ifdef FITNESS_UPDATE_PLANT_UPWARD
#include "roster.h"
#else
#include "console.h"
#endif

int planted_include() { return 0; }

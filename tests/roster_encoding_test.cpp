#include "roster_encoding.h"

#include <gtest/gtest.h>

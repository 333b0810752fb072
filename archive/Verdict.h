// The verdict rule lives with the cycle file it judges, so that the reports below the archive can
// show it too; the archive's users keep their include.
#pragma once

#include "curves/Verdict.h"

// The shell's delays are scaled by the program-wide time scale of the core.
#pragma once

#include "core/clock.h"

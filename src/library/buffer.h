// The buffer class is the script engine's (src/script/buffer.h). This name stays only
// for src/script/vm_debug.cpp, which includes it still.
#pragma once

#include "script/buffer.h"

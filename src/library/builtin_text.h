// Text results of the library's built-ins.
#pragma once

#include "script/builtin_args.h"

// The HTTP request built-ins, which the file family registers among its rows.
#pragma once

#include "script/builtin_args.h"

BUILTIN(F_HTTP_Get);
BUILTIN(F_HTTP_Post_String);

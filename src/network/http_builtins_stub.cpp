// Until the HTTP requests land, every request is refused with -1; the rows
// are registered now so that the built-ins after them keep their indexes.
#include "network/http_builtins.h"

#include "script/rvalue.h"

BUILTIN(F_HTTP_Get) { Result_Real(result, -1); }

BUILTIN(F_HTTP_Post_String) { Result_Real(result, -1); }

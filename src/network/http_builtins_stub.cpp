// Until the HTTP requests land, every request is refused with -1; the rows
// are registered now so that the built-ins after them keep their indexes.
#include "network/http_builtins.h"

#include "script/rvalue.h"

void F_HTTP_Get(RValue& result, CInstance*, CInstance*, int, RValue*) { result.SetReal(-1); }

void F_HTTP_Post_String(RValue& result, CInstance*, CInstance*, int, RValue*) { result.SetReal(-1); }

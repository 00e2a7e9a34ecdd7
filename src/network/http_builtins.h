// The HTTP request built-ins, which the file family registers among its rows.
#pragma once

struct RValue;
class CInstance;

void F_HTTP_Get(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_HTTP_Post_String(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

// The script built-ins, registered by the resource family's table.
#pragma once

struct RValue;
class CInstance;

void F_ScriptExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args);
void F_ScriptGetName(RValue& result, CInstance*, CInstance*, int argc, RValue* args);
void F_ScriptGetText(RValue& result, CInstance*, CInstance*, int argc, RValue* args);
void F_ScriptExecute(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

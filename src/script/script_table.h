// The script table as the loader needs it. Minimal for now (see script_stub.cpp).
#pragma once

#include "gamedata/game_file.h"
#include "gamedata/resource_records.h"

extern ResourceRecords g_ScriptRecords;

void Script_Init();
bool Script_Load(GameFileView& file, uint32_t body, uint32_t size);
// Compiles every script; false after reporting the first failure.
bool Script_Prepare();
int Script_Number();

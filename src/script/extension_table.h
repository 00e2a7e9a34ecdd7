// The extension packages as the loader needs them. Minimal for now (see extension_stub.cpp).
#pragma once

#include "gamedata/game_file.h"
#include "gamedata/resource_records.h"

extern ResourceRecords g_ExtensionRecords;

bool Extension_Load(GameFileView& file, uint32_t body, uint32_t size);
// Prepares the packages (compiles their script files); false after reporting a failure.
bool Extension_Prepare();

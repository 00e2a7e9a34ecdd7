// The achievement and cloud built-ins, registered in the online-service family's table.
#pragma once

#include "script/builtin_args.h"

BUILTIN(F_Kavo_LoginAchievements);
BUILTIN(F_Kavo_LogoutAchievements);
BUILTIN(F_Kavo_PostAchievement);
BUILTIN(F_Kavo_PostScore);
BUILTIN(F_Kavo_AchievementsAvailable);
BUILTIN(F_Kavo_AchievementsShowAchievements);
BUILTIN(F_Kavo_AchievementsShowLeaderboards);
BUILTIN(F_Kavo_CloudFileSave);
BUILTIN(F_Kavo_CloudStringSave);
BUILTIN(F_Kavo_CloudSynchronise);

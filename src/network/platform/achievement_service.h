// The online achievement, score and cloud service behind the achievement built-ins.
// This platform has none: every entry answers that nothing is available and does nothing,
// so the achievement system stays off and no cloud request is ever made.
#pragma once

#include <cstdint>

#include "foundation/load_save.h"

// Whether an online achievement service is there (asked once at start-up).
bool AreOnlineAchievementsAvailable();
void Achievement_Login();
// Post one cached entry; a working service reports the outcome later through
// Threaded_UpdateComsState. Both answer 0 here and report nothing.
int Achievement_PostHiScore(int type, const char* name, int score);
int Achievement_PostAchievement(int type, const char* name, float percentage);
// What achievement_post and achievement_post_score hand to the service.
void Kavo_CacheAchievement(const char* name, uint32_t value);
void Kavo_ScoreAchievement(const char* name, uint32_t value);
void Achievement_Show_Achievement();
void Achievement_Show_Leaderboard();
// Cloud saving and synchronising; a working service would make a request record with the
// next request id and this completion.
void Cloud_String_Save(const char* text, const char* description, PFUNC_async completion);
void Cloud_Synchronise(PFUNC_async completion);

// No online achievement or cloud service exists on this platform.
#include "network/platform/achievement_service.h"

// Answers achievement, score and cloud calls where no service exists: availability is false, posts
// return 0, and completions handed to the cloud calls are dropped without being run.
bool AreOnlineAchievementsAvailable() { return false; }
void Achievement_Login() {}
int Achievement_PostHiScore(int, const char*, int) { return 0; }
int Achievement_PostAchievement(int, const char*, float) { return 0; }
void Kavo_CacheAchievement(const char*, uint32_t) {}
void Kavo_ScoreAchievement(const char*, uint32_t) {}
void Achievement_Show_Achievement() {}
void Achievement_Show_Leaderboard() {}
void Cloud_String_Save(const char*, const char*, PFUNC_async) {}
void Cloud_Synchronise(PFUNC_async) {}

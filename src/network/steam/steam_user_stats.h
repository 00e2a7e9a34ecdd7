// The statistics module of the Steam layer: the user's statistics and achievements, stored
// back once per step, and leaderboards (finding or creating a board, uploading scores,
// downloading entries, which reach the game as asynchronous event 69).
#pragma once

class HTTP_REQ_CONTEXT;

constexpr int kSteamLeaderboardEvent = 69;
constexpr int kLeaderboardDownloadMax = 100;  // entries kept of one download

void Steam_UserStats_Init();
void Steam_UserStats_Process();
void Steam_UserStats_Shutdown();

// Each answers 0 until the statistics have arrived.
double Steam_UserStats_StatsReady();
double Steam_UserStats_SetAchievement(const char* name);
double Steam_UserStats_GetAchievement(const char* name);
double Steam_UserStats_ClearAchievement(const char* name);
double Steam_UserStats_SetStatInt(const char* name, double value);
double Steam_UserStats_SetStatFloat(const char* name, double value);
double Steam_UserStats_SetStatAvgRate(const char* name, double count, double length);
double Steam_UserStats_GetStatInt(const char* name);
double Steam_UserStats_GetStatFloat(const char* name);
double Steam_UserStats_GetStatAvgRate(const char* name);
double Steam_UserStats_ResetAllStats();
double Steam_UserStats_ResetAllStatsAndAchievements();

// Leaderboards, for a logged-on user: 1 (or a request id) when the work started.
double Steam_UserStats_CreateLeaderboard(const char* name, double sort, double display);
double Steam_UserStats_UploadScore(const char* name, double score);
double Steam_UserStats_DownloadScores(const char* name, double first, double last);
double Steam_UserStats_DownloadScoresAroundUser(const char* name, double first, double last);
double Steam_UserStats_DownloadFriendsScores(const char* name, double first, double last);

// The completion of a download's request record: the event-69 map; returns 69.
int LeaderboardDownloadAsync(HTTP_REQ_CONTEXT* context, void* data, int* mapId);

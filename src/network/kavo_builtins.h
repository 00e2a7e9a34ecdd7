// The online-service family of built-ins: device and system queries, the URL opener, the
// GUI size, the language, network reachability and the pause flag, with the achievement,
// cloud, purchase, digest, virtual-key, input and other services' rows in the family's
// one table; and the family's per-step and teardown hooks.
#pragma once

// The platform this runner reports (os_type, Kavo_GetPlatform): os_linux.
constexpr int kRunnerPlatform = 6;
// The device it reports (os_device, Kavo_GetDevice): device_ios_unknown.
constexpr int kRunnerDevice = -1;

// Registers the family's 180 rows in their order, after reading the achievement cache.
void InitKavoFunctions();
// Once a step, at the start of its input phase: the achievement cache's posting step and
// the pause latch.
void UpdateKavoFunctions();
// At teardown: the achievement cache goes to its file.
void QuitKavoFunctions();

// The main window gained (true) or lost (false) the input focus: a loss is seen by the
// game as a pause, during the step that follows, unless the window got the focus back.
void ReportWindowKeyStatus(bool isKey);
// The pause latch: a pause reported since the last step becomes os_is_paused for exactly
// this step.
void UpdateOSEvents();

// The action library's built-ins: motion, instances and sprites, sounds, rooms, alarms
// and timelines, messages and game control (action_builtins.cpp); questions, scripts,
// score, lives and health (action_question_builtins.cpp); the action particle system,
// CD, cursor, web page, window and drawing actions (action_draw_builtins.cpp), in that
// registration order. Each action works on the instance it receives as self; where the
// relative flag is set, the actions that say so add self's current value first.
#pragma once

#include "script/rvalue.h"

#include <cstdint>

class CInstance;

// Empties the action particle slots, then registers the 131 actions in their order.
void InitActionFunctions();
// The family's parts, in their order.
void InitActionControlFunctions();
void InitActionQuestionFunctions();
void InitActionDrawFunctions();

// The position argument pair with self's position added while the relative flag is set.
void Action_RelativePosition(const CInstance* self, float& x, float& y);
// A value of self's with the argument added while the relative flag is set, else the
// argument.
float Action_Relative(float current, float argument);
// Score, lives and alarms are 32-bit counters: a relative change past either end wraps
// around (two's complement) instead of overflowing.
inline int32_t Counter_Add(int32_t current, int32_t change) { return int32_t(uint32_t(current) + uint32_t(change)); }

// The typed entries of the actions that native code calls directly.
void KVTSL_action_move(CInstance* self, const char* pattern, float speed);
void KVTSL_action_move_point(CInstance* self, float x, float y, float speed);
void KVTSL_action_create_object(CInstance* self, int object, float x, float y);
void KVTSL_action_create_object_motion(CInstance* self, int object, float x, float y, float speed, float direction);
void KVTSL_action_kill_object(CInstance* self);
void KVTSL_action_sound(int sound, bool loop);
void KVTSL_action_end_sound(int sound);
// 1: less, 2: greater, 3: less or equal, 4: greater or equal, anything else equal;
// values of two kinds report "Cannot compare arguments." and compare false.
bool KVTSL_action_if_variable(const RValue& a, const RValue& b, int operation);

// The action library's particle slots: one system and 16 type and 16 emitter slots of
// it, each -1 while empty. A slot outside 0..15 is refused with an error.
constexpr int ACTION_PARTICLE_SLOTS = 16;
struct ActionParticles {
    int system = -1;
    int types[ACTION_PARTICLE_SLOTS];
    int emitters[ACTION_PARTICLE_SLOTS];
    ActionParticles();
};
extern ActionParticles g_ActionParticles;
void ActionParticles_Reset();

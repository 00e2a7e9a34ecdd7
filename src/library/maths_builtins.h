// Scalar maths for game scripts: type tests, random numbers, rounding, powers,
// trigonometry, aggregates and 2D/3D geometry, with the registration routine
// of the maths family (which also registers the string built-ins).
#pragma once

#include <cstdint>

struct RValue;

// Registers the 75 maths and string built-ins in their fixed order.
void InitMathFunctions();

// Plain entries with native arguments for natively compiled scripts; each
// behaves like the built-in of the same name except where noted.
double KVTSL_random(double x);
// (R mod |n|) x sign(n) over a 63-bit random R: the bound is exclusive.
int64_t iScript_Random(int64_t n);
double KVTSL_sign(double x);
double KVTSL_degtorad(double x);
double kvfmod(double x, double y);
double kvfabs(double x);
float KVTSL_point_direction(float x1, float y1, float x2, float y2);

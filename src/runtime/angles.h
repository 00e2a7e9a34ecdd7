// Degrees and radians as the runtime turns one into the other: pi is the
// single-precision 3.1415927 wherever an angle of the game changes unit.
#pragma once

constexpr double RUNTIME_PI = 3.1415927f;

inline double Degrees_ToRadians(double degrees) { return degrees * RUNTIME_PI / 180.0; }

inline double Radians_ToDegrees(double radians) { return radians * 180.0 / RUNTIME_PI; }

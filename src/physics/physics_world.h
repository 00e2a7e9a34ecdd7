// A room's physics world: its scale (metres per pixel), update speed and gravity.
// Bodies, fixtures, joints and the stepping arrive with the physics subsystem.
#pragma once

class CPhysicsWorld {
public:
    // scale metres per pixel, speed updates per second; gravity (0, 10) until set.
    CPhysicsWorld(float scale, int speed);
    // A fresh world with the settings of source and no bodies.
    explicit CPhysicsWorld(const CPhysicsWorld* source);
    CPhysicsWorld(const CPhysicsWorld&) = delete;
    CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;

    void SetGravity(float x, float y);

    float m_pixelToMetres;
    int m_updateSpeed;
    int m_iterations = 10;
    float m_gravityX = 0.0f;
    float m_gravityY = 10.0f;
};

// The physics world's settings.
#include "physics/physics_world.h"

CPhysicsWorld::CPhysicsWorld(float scale, int speed) : m_pixelToMetres(scale), m_updateSpeed(speed) {}

CPhysicsWorld::CPhysicsWorld(const CPhysicsWorld* source)
    : m_pixelToMetres(source->m_pixelToMetres), m_updateSpeed(source->m_updateSpeed),
      m_iterations(source->m_iterations), m_gravityX(source->m_gravityX), m_gravityY(source->m_gravityY)
{}

void CPhysicsWorld::SetGravity(float x, float y)
{
    m_gravityX = x;
    m_gravityY = y;
}

// Construction and destruction of instances.
#include "runtime/instance.h"

#include "script/variable_list.h"

std::unordered_map<int, CInstance*> CInstance::ms_ID2Instance;

CInstance::CInstance(float x, float y, int id, int objectIndex, bool addToObject)
    : i_id(id),
      i_objectindex(objectIndex),
      i_x(x),
      i_y(y),
      i_marked(false),
      i_deactivated(false),
      i_imageindex(0.0f),
      m_pVariables(new CVariableList())
{
    (void)addToObject;  // object instance lists arrive with the object unit
}

CInstance::~CInstance()
{
    delete m_pVariables;
}

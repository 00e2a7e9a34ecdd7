// One live instance of an object. Minimal for now: what the script engine
// reads (id, object, variables and the deletion and deactivation flags) and the
// image index that the texture query reads; the
// instance unit grows it with the built-in fields, motion and collision state.
#pragma once

#include <unordered_map>

class CVariableList;

// Instance selectors of game code.
enum : int {
    INSTANCE_SELF = -1,
    INSTANCE_OTHER = -2,
    INSTANCE_ALL = -3,
    INSTANCE_NOONE = -4,
    INSTANCE_GLOBAL = -5,
    INSTANCE_UNQUALIFIED = -6,
    INSTANCE_LOCAL = -7,
    INSTANCE_ID_BASE = 100000,
};

class CInstance {
public:
    // An instance with default fields and an empty variable list; with
    // addToObject false it is not entered in its object's instance list.
    CInstance(float x, float y, int id, int objectIndex, bool addToObject);
    ~CInstance();
    CInstance(const CInstance&) = delete;
    CInstance& operator=(const CInstance&) = delete;

    int i_id;
    int i_objectindex;
    float i_x;
    float i_y;
    bool i_marked;       // marked for deletion
    bool i_deactivated;
    float i_imageindex;  // image_index: the current frame of the instance's sprite
    CVariableList* m_pVariables;  // the instance's user variables, owned

    // Live instances by id.
    static std::unordered_map<int, CInstance*> ms_ID2Instance;
};

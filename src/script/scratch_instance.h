// A temporary instance as self and other of code that runs outside every instance:
// the value texts of constants and the set-up functions of extensions. Instances are
// the runtime's, which installs their maker when it starts (src/runtime/instance.cpp).
#pragma once

class CInstance;

struct ScratchInstanceMaker {
    CInstance* (*make)() = nullptr;  // a new instance at (0, 0), id 0, object 0, in no list
    void (*destroy)(CInstance* instance) = nullptr;
};
void Code_SetScratchInstanceMaker(const ScratchInstanceMaker& maker);

// Holds a scratch instance for its lifetime (null while no maker is installed).
class ScratchInstance {
public:
    ScratchInstance();
    ~ScratchInstance();
    ScratchInstance(const ScratchInstance&) = delete;
    ScratchInstance& operator=(const ScratchInstance&) = delete;

    CInstance* get() const { return m_instance; }

private:
    CInstance* m_instance;
};

// The maker of scratch instances that the runtime installs.
#include "script/scratch_instance.h"

namespace {

ScratchInstanceMaker g_maker;

}  // namespace

void Code_SetScratchInstanceMaker(const ScratchInstanceMaker& maker) { g_maker = maker; }

ScratchInstance::ScratchInstance() : m_instance(g_maker.make ? g_maker.make() : nullptr) {}

ScratchInstance::~ScratchInstance()
{
    if (m_instance && g_maker.destroy) g_maker.destroy(m_instance);
}

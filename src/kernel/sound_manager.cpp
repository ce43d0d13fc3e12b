/*
 * Builds the sound singleton from its sound-effect and stream managers, and tears them down in
 * reverse order.
 */
#include "kernel/sound_manager.h"

bool clSoundManager::create(long heap_size)
{
    if (sm_instance == nullptr) {
        sm_instance = new clSoundManager(heap_size);
    }
    return true;
}

clSoundManager::clSoundManager(long heap_size)
    : b_init(false), m_se_manager(new clSEManager(heap_size)), m_stream_manager(new clStreamManager())
{
    // Ready only when both managers report ready.
    b_init = m_se_manager->b_init && m_stream_manager->b_init;
}

clSoundManager::~clSoundManager()
{
    m_stream_manager.reset();
    m_se_manager.reset();
}

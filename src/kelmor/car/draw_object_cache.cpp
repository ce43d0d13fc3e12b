/*
 * Keeps a fixed pool of slots, each holding one shared model under its file name. The static calls
 * in the header forward to the single instance's underscored methods. Each of those first refuses
 * work off the main thread, then looks the name up, and for a new name takes the first free slot
 * in list order. A slot owns its model from load or entry until release, which deletes the model's
 * custom draw before the model. Releasing by key frees one group; releasing all frees every entry
 * not marked common.
 */
#include "kelmor/car/draw_object_cache.h"

#include <cstdio>

#include "kernel/app_system.h"
#include "kernel/custom_draw.h"
#include "kernel/draw_object.h"

namespace {

// Models are GL objects: a cache call off the main thread is refused.
bool onMainThread(const char* hwhat)
{
    // On any other thread it logs which operation was refused and returns false, so the calling
    // method becomes a no-op or reports failure.
    if (clAppSystem::onMainThread()) {
        return true;
    }
    std::fprintf(stderr, "draw-object cache: %s is refused off the main thread\n", hwhat);
    return false;
}

}  // namespace

clDrawObjectCache::clCacheData::~clCacheData() { release(); }

bool clDrawObjectCache::clCacheData::load(const char* hname, emLoadKey hkey, emLoadType htype)
{
    // A slot in use is never overwritten; callers pick a free one through searchSpacePtr_.
    if (m_used) {
        return false;
    }
    m_name = hname;
    // load builds the model from the name itself; entry adopts a model the caller already built.
    // In both cases the slot then owns it.
    m_obj = new clDrawObject(hname, nullptr, nullptr);
    m_used = true;
    m_key = hkey;
    _kType = htype;
    return true;
}

bool clDrawObjectCache::clCacheData::entry(const char* hname, clDrawObject* hobj, emLoadKey hkey, emLoadType htype)
{
    if (m_used) {
        return false;
    }
    m_name = hname;
    m_obj = hobj;
    m_used = true;
    m_key = hkey;
    _kType = htype;
    return true;
}

void clDrawObjectCache::clCacheData::release()
{
    // Releasing an empty slot does nothing, so the release loops can run any number of times.
    if (!m_used) {
        return;
    }
    m_used = false;
    m_name.clear();
    if (m_obj != nullptr) {
        m_obj->deleteCustomDraw();
        delete m_obj;
        m_obj = nullptr;
    }
    // _kType is not reset here; the next load or entry writes it again.
    m_key = LOAD_KEY_DEFAULT;
}

void clDrawObjectCache::create(int hslots)
{
    // A second create is ignored, and so is one made off the main thread; the slot count of the
    // first successful call stays.
    if (sm_instance == nullptr && onMainThread("creating the cache")) {
        sm_instance = new clDrawObjectCache(hslots);
    }
}

clDrawObjectCache::clDrawObjectCache(int hslots)
{
    // Zero or a negative count gives no slots, so every later load logs that no slot is free.
    m_list.reserve(hslots > 0 ? size_t(hslots) : 0);
    for (int i = 0; i < hslots; ++i) {
        m_list.push_back(new clCacheData());
    }
}

clDrawObjectCache::~clDrawObjectCache()
{
    // Said, not refused: each model hands its GL release to the main thread.
    onMainThread("destroying the cache");
    for (clCacheData* d : m_list) {
        delete d;
    }
}

void clDrawObjectCache::load_(const char* hname, emLoadKey hkey, emLoadType htype)
{
    // A name already cached is not loaded again. The first model under that name stays, whatever
    // key or type the new call gives.
    if (!onMainThread("a load") || hname == nullptr || searchCacheDataPtr_(hname) != nullptr) {
        return;
    }
    clCacheData* d = searchSpacePtr_();
    if (d == nullptr) {
        std::fprintf(stderr, "draw-object cache: no free slot for %s\n", hname);
        return;
    }
    d->load(hname, hkey, htype);
}

bool clDrawObjectCache::entry_(const char* hname, clDrawObject* hobj, emLoadKey hkey, emLoadType htype)
{
    if (!onMainThread("an entry") || hname == nullptr || searchCacheDataPtr_(hname) != nullptr) {
        return false;
    }
    clCacheData* d = searchSpacePtr_();
    // False on a full pool or a duplicate name; hobj then stays the caller's to delete.
    return d != nullptr && d->entry(hname, hobj, hkey, htype);
}

clDrawObject* clDrawObjectCache::getObject_(const char* hname)
{
    if (!onMainThread("a look-up")) {
        return nullptr;
    }
    clCacheData* d = hname != nullptr ? searchCacheDataPtr_(hname) : nullptr;
    return d != nullptr ? d->m_obj : nullptr;
}

void clDrawObjectCache::releaseFromKey_(emLoadKey hkey)
{
    if (!onMainThread("a release")) {
        return;
    }
    for (clCacheData* d : m_list) {
        // Here only the key decides; a common entry under this key is freed too.
        if (d->m_used && d->m_key == hkey) {
            d->release();
        }
    }
}

void clDrawObjectCache::releaseAll_()
{
    if (!onMainThread("a release")) {
        return;
    }
    for (clCacheData* d : m_list) {
        // The key is ignored here; common entries stay until releaseFromKey_ names their key.
        if (d->m_used && d->_kType != kLOAD_COMMON) {
            d->release();
        }
    }
}

clDrawObjectCache::clCacheData* clDrawObjectCache::searchCacheDataPtr_(const char* hname)
{
    for (clCacheData* d : m_list) {
        // The first match wins. Names cannot repeat, because load_ and entry_ refuse a name that
        // is already present.
        if (d->m_used && d->m_name == hname) {
            return d;
        }
    }
    return nullptr;
}

clDrawObjectCache::clCacheData* clDrawObjectCache::searchSpacePtr_()
{
    for (clCacheData* d : m_list) {
        if (!d->m_used) {
            return d;
        }
    }
    return nullptr;
}

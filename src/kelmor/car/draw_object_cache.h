#pragma once

#include <string>
#include <vector>

#include "base/singleton.h"

class clDrawObject;

// Models loaded once and shared by file name: computer cars, tyres, shadows,
// breakable objects, menu and attract models. A load key groups entries
// released together; common entries survive the general release. The slot
// list is made once and never grows. Main thread only.
class clDrawObjectCache : public teSingleton<clDrawObjectCache> {
public:
    enum emLoadKey {
        LOAD_KEY_DEFAULT = 0,
        LOAD_KEY_RACE = 1,
        LOAD_KEY_ATTRACT = 2,
        LOAD_KEY_TERMINAL = 3,
    };
    enum emLoadType {
        kLOAD_DEFAULT = 0,
        kLOAD_COMMON = 1,
    };

    class clCacheData {
    public:
        virtual ~clCacheData();
        bool load(const char* hname, emLoadKey hkey, emLoadType htype);
        bool entry(const char* hname, clDrawObject* hobj, emLoadKey hkey, emLoadType htype);
        void release();

        bool m_used = false;
        // The whole name: a name cut short would never be found again.
        std::string m_name;
        clDrawObject* m_obj = nullptr;
        emLoadKey m_key = LOAD_KEY_DEFAULT;
        emLoadType _kType = kLOAD_DEFAULT;
    };

    static void create(int hslots);
    ~clDrawObjectCache() override;

    static void load(const char* hname, emLoadKey hkey, emLoadType htype) { getInstance().load_(hname, hkey, htype); }
    static bool entry(const char* hname, clDrawObject* hobj, emLoadKey hkey, emLoadType htype)
    {
        return getInstance().entry_(hname, hobj, hkey, htype);
    }
    static clDrawObject* getObject(const char* hname) { return getInstance().getObject_(hname); }
    static void releaseFromKey(emLoadKey hkey) { getInstance().releaseFromKey_(hkey); }
    static void releaseAll() { getInstance().releaseAll_(); }
    static void dump() {}

    void load_(const char* hname, emLoadKey hkey, emLoadType htype);
    // True when a slot took the model over; otherwise the caller keeps it.
    bool entry_(const char* hname, clDrawObject* hobj, emLoadKey hkey, emLoadType htype);
    clDrawObject* getObject_(const char* hname);
    void releaseFromKey_(emLoadKey hkey);
    void releaseAll_();

    const std::vector<clCacheData*>& getList() const { return m_list; }

private:
    explicit clDrawObjectCache(int hslots);
    clCacheData* searchCacheDataPtr_(const char* hname);
    clCacheData* searchSpacePtr_();

    std::vector<clCacheData*> m_list;
};

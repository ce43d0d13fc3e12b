#pragma once

#include <memory>

#include "base/game_def-kelmor.h"
#include "base/singleton.h"

// The water effects of the players' cars: droplets where the body or a
// wheel meets water, bow waves beside a car ploughing through a river,
// splashes where a falling car hits it. Inactive on a stage without water.
class clEffectWater : public teSingleton<clEffectWater> {
public:
    class clImpl;

    static void create(bool hattract);
    explicit clEffectWater(bool hattract);
    ~clEffectWater() override;

    int getHandle(nsKelmorGameDef::emCarId hcar_id);
    void releaseHandle(int hhandle);
    void setPostureMatrix(int hhandle, const float (&hmtx)[16]);
    void setTireFly(int hhandle, bool hfl, bool hfr, bool hrl, bool hrr);
    void update(int hcamera);
    void draw();

    bool isActive() const;
    // Live effects of a kind (0 droplets, 1 splashes, 2 steam, 3 bow waves)
    // and in all.
    int liveNum(int hkind) const;
    int liveNum() const;
    clImpl& impl() { return *m_pimpl; }

private:
    std::unique_ptr<clImpl> m_pimpl;
};

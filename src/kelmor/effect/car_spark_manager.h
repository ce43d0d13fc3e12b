#pragma once

#include <list>
#include <memory>
#include <vector>

#include "carcore/mmath.h"
#include "carcore/obb.h"
#include "base/game_def-kelmor.h"
#include "base/singleton.h"

class clCarSpark;
class clDrawPrimitive;
class clEffectTexture;

// The sparks that fly from a car scraping another car or striking a
// breakable object, in three groups each drawn under one primitive's render
// state. The draw pass both advances and draws them.
class clCarSparkManager : public teSingleton<clCarSparkManager> {
public:
    static constexpr int GROUP_NUM = 3;
    static constexpr int ARRAY_MAX = 100;

    static void create();
    ~clCarSparkManager() override;

    void update(const clVector3* hnow_pos);
    // The face form: 5 streaks, 2 streaks and 1 point, under the group limits.
    void createCollisionSpark(clVector3* hpos, const clMatrix& hposture, const clVector3& hforce,
                              clOBB::emObbSurfaceIndex hdirection, nsKelmorGameDef::emCarId hcar_id);
    // The contact form: 18 points at a contact relative to the car.
    void createCollisionSpark(clVector3* hpos, const clMatrix& hposture, const clVector3& hforce,
                              clVector3* hobject_pos);
    // Advances and draws every spark; advance alone steps them without GL.
    void draw();
    void advance();
    void setKindPos(clVector3* hpos, nsKelmorGameDef::emCarId hcar_id, clOBB::emObbSurfaceIndex hdirection) const;
    void setDirectionPos(const clMatrix& hposture, clOBB::emObbSurfaceIndex hdirection, clVector3* hret) const;
    // Ends at once the sparks that read this car position: its car goes.
    void endSparksOf(const clVector3* hpos);

    int groupSize(int hgroup) const { return int(m_vecSparkEffect[hgroup].size()); }
    const std::list<clCarSpark*>& group(int hgroup) const { return m_vecSparkEffect[hgroup]; }
    const clVector3& getForce() const { return m_force; }

private:
    clCarSparkManager();
    void pass_(bool hdraw);
    // Builds one spark into a group; false when it could not be built.
    bool add_(int hgroup, const clMatrix& hposture, const clVector3& hpos, const clVector3& hforce, clVector3* hlocal,
              int hcreate_id);
    clVector3 launchPoint_(const clVector3* hpos, const clMatrix& hposture, clOBB::emObbSurfaceIndex hdirection,
                           nsKelmorGameDef::emCarId hcar_id) const;

    std::vector<clDrawPrimitive*> m_vecPrimitive;
    std::list<clCarSpark*> m_vecSparkEffect[GROUP_NUM];
    std::unique_ptr<clEffectTexture> m_texture;
    clVector3 m_force;
    clVector3 m_befor_pos;
};

#pragma once

#include <vector>

#include "kelmor/effect/effect_object.h"
#include "base/singleton.h"

class clDrawPrimitive;

// The reward orbs of the boost gauge: an orb rises where the boost was
// earned and flies along a curve in window coordinates to the tip of the
// gauge's needle, trailing a fading tail; arrivals are reported in the
// finish list, which makes the gauge flash.
class clBoostBonusManager : public teSingleton<clBoostBonusManager> {
public:
    static constexpr int OBJECT_NUM = 25;
    static constexpr int POINT_NUM = 30;

    class clObject {
    public:
        clObject();
        virtual ~clObject() {}

        void setup(const clVector3& hpos, float hboost_per, int hcamera_mode);
        void update(float hboost_per, bool huse_boost);
        void setupDrawMatrix(const float (&hview_mat)[16], const float (&hproj_mat)[16], const int* hviewport);

        bool isUse() const { return m_object[0].isUse(); }
        bool isFinish() const { return m_finish; }
        float getBoostPer() const { return m_boost_per; }
        int getNum() const { return m_tail_num; }
        int getState() const { return m_state; }
        const float (&getMatrix(int hi) const)[16] { return m_draw_matrix[hi < POINT_NUM ? hi : 0]; }
        float getAlpha(int hi) const { return m_object[hi < POINT_NUM ? hi : 0].m_fAlpha; }
        float getScale(int hi) const { return m_object[hi < POINT_NUM ? hi : 0].m_fScale; }
        const clVector3& getPos(int hi) const { return m_pos[hi < POINT_NUM ? hi : 0]; }
        const clVector3& getStart() const { return m_start; }
        // The needle tip the orb flies to for a gauge fraction, in window
        // coordinates.
        static void target(float hboost_per, float* htx, float* hty);

    private:
        bool m_first = true;
        bool m_finish = false;
        float m_boost_per = 0.0f;
        int m_tail_num = 0;
        int m_state = 0;
        int m_camera_mode = 0;
        clVector3 m_start{0.0f, 0.0f, 0.0f};
        clVector3 m_point1{0.0f, 0.0f, 0.0f};
        clEffectObject m_object[POINT_NUM];
        float m_draw_matrix[POINT_NUM][16];
        clVector3 m_pos[POINT_NUM];
    };

    static void create();
    ~clBoostBonusManager() override;

    void createBonus(const clVector3& hpos, float hadd_boost_per);
    void setBoostPer(float hboost_per, bool huse_boost)
    {
        m_boost_per = hboost_per;
        m_use_boost = huse_boost;
    }
    const std::vector<float>& getFinishList() const { return m_finish_list; }
    float getBoostPer() const { return m_boost_per; }
    bool isUseBoost() const { return m_use_boost; }
    void update(int hcamera_mode);
    void draw();

    const clObject& object(int hi) const { return m_object[hi]; }

private:
    clBoostBonusManager();

    std::vector<clDrawPrimitive*> m_primitive;
    clObject m_object[OBJECT_NUM];
    std::vector<float> m_finish_list;
    float m_boost_per = 0.0f;
    bool m_use_boost = false;
    int m_camera_mode = 0;
};

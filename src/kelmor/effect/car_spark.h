#pragma once

#include <cstddef>

#include "carcore/mmath.h"
#include "nn/nndrawprim.h"

// One spark of car contact: a streak, a ribbon of three quads trailing its
// path, or a point, one quad that grows as it falls. Sparks and their quads
// take their memory from two class-wide pools of fixed blocks. A spark's
// positions are relative to the car that threw it, whose position it reads
// while it draws.
class clCarSpark {
public:
    static constexpr int SPARK_DATA_MAX = 2048;
    static constexpr int CAR_SPARK_MAX = 2048;
    static constexpr int SPARK_TRACKS = 3;
    static constexpr size_t SPARK_DATA_BLOCK = 148;
    static constexpr size_t CAR_SPARK_BLOCK = 256;

    // One quad: two triangles 0, 1, 2 and 3, 4, 5 with 4 = 0 and 5 = 2.
    struct stSparkData {
        NNS_PRIM3D_PCT m_primitive_data[6];
        float m_alpha;

        static void* operator new(size_t, void* hplace) noexcept { return hplace; }
        static void operator delete(void* hblock) noexcept;
        static void operator delete(void*, void*) noexcept {}
    };

    static void initClass();
    static void finishClass();
    static bool isEmpty();
    // Free blocks of the two pools.
    static int freeQuads();
    static int freeSparks();

    static void* operator new(size_t) noexcept;
    static void operator delete(void* hblock) noexcept;

    clCarSpark(const clMatrix& hposture, const clVector3* hpos, const clVector3& hforce, clVector3* hlocalpos,
               int hcreate_id);
    ~clCarSpark();
    clCarSpark(const clCarSpark&) = delete;
    clCarSpark& operator=(const clCarSpark&) = delete;

    bool isError() const { return m_error; }
    void update();
    void alphaAttenuation();
    void calcMatrixLong(const float (&hview_mat)[16]);
    void draw();

    int getCreateId() const { return m_create_id; }
    float getAlpha() const { return m_Alpha; }
    int getQuadNum() const { return m_quad_num; }
    const stSparkData& getQuad(int hi) const { return *m_quads[hi]; }
    const clVector3& getPosture() const { return m_posture; }
    const clVector3* getLocalCenter() const { return m_localCenter; }
    // The spark stops reading its car's position: the car is going.
    void forgetLocalCenter() { m_localCenter = nullptr; m_Alpha = 0.0f; }

private:
    void removeQuad_(int hi);

    bool m_error = false;
    int m_create_id = 0;
    float m_length_comp = 0.0f;
    float m_effect_size = 0.0f;
    float m_alpha_down = 0.0f;
    clVector3 m_force;
    clVector3 m_posture;
    clVector3* m_localCenter = nullptr;
    float m_Alpha = 0.0f;
    clMatrix m_old_posture;
    bool m_init_after_run_flg = false;
    // The quads, front first: at most three, so kept in place.
    stSparkData* m_quads[SPARK_TRACKS] = {nullptr, nullptr, nullptr};
    int m_quad_num = 0;
    clVector3 m_beforforce[SPARK_TRACKS];
};

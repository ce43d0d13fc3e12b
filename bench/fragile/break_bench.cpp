// A frame of ten broken objects of 30 pieces each in flight over flat
// ground: drag, ground query, step and posture of every piece, no drawing.
// Figure to hold: under 0.3 ms.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "carcore/grdcoll.h"
#include "datawriter/course_grid.h"
#include "datawriter/dds_writer.h"
#include "datawriter/demo_tree.h"
#include "datawriter/model_writer.h"
#include "datawriter/std_shader.h"
#include "kelmor/car/draw_object_cache.h"
#include "kelmor/fragile/fragile_break_object.h"
#include "kelmor/fragile/fragile_model_list.h"
#include "kernel/graphics.h"
#include "nn/nnmath.h"
#include "support/fragile_stage.h"

namespace {

class Scene {
public:
    Scene()
    {
        char tmpl[] = "/tmp/kelmor-fragile-bench-XXXXXX";
        const std::string dir = mkdtemp(tmpl) != nullptr ? tmpl : "";
        std::string error;
        demodata::Model broken = demodata::boxModel("white.dds", 1.0f);
        for (int i = 0; i < 30; ++i) {
            // The 30 part nodes sit on a 6-by-5 grid with 4-unit spacing; part 7, for example,
            // goes to x 4, z 4.
            demodata::addNamedNode(broken, 0, nsFragile::parts_name_list[i], float(i % 6) * 4.0f, 2.0f,
                                   float(i / 6) * 4.0f);
        }
        // The steps are chained with &&, so the first failure stops the rest, and m_ok stays false
        // without a window being created.
        m_ok = !dir.empty() && demodata::writeStandardShader(dir, &error) &&
               demodata::writeFile(dir + "/bk.lno", demodata::writeModelFile(broken), &error) &&
               demodata::writeFile(dir + "/bk.lna", demodata::writeNodeNameFile(broken), &error) &&
               demodata::writeFile(dir + "/white.dds", demodata::checkerDds(4, ~0u, ~0u), &error) &&
               chdir(dir.c_str()) == 0 && clGraphics::create(clGraphicParam(64, 64, 60, true));
        if (!m_ok) {
            return;
        }
        clDrawObjectCache::create(16);
        clFragileDrawObjectList::create(nsKelmorGameDef::STAGE_ID_GRAND_CANYON, true);
        clFragileDrawObjectList::getInstance().pushModel(nsFragile::FRAGILE_ID_G01, 0, "bk.lno", "bk.lno", 30);

        // m_grid must outlive the ground registration, because setGround is handed its header. The
        // destructor therefore clears the ground before the members are destroyed.
        m_grid = testsupport::flatGround(20000.0f);
        clGroundColl::setGround(m_grid->header(), nullptr);

        m_kind.m_fragile_name = nsFragile::FRAGILE_ID_G01;
        m_kind.m_parts_num = 30;
        m_kind.m_hitAction_type = nsFragile::HITACTION_TYPE_SPLIT;
        m_kind.m_mass = 500.0f;
        m_kind.m_air_regist = 0.1f;
        m_kind.m_rot_power = 10.0f;
        m_kind.m_hit_force = 1.0f;
        m_kind.m_hit_dispersion_x = 30.0f;
        m_kind.m_hit_dispersion_y = 40.0f;
        m_kind.m_hit_dispersion_y_ofs = 10.0f;
        // A fixed seed makes every run start from the same random sequence.
        std::srand(9);
        for (int i = 0; i < 10; ++i) {
            nnMakeUnitMatrix(&m_posture[i]);
            // Object i is offset by 300 units per index in element 12 of its matrix, so object 3
            // sits at 900.
            m_posture[i].M[12] = float(i) * 300.0f;
            // Each break object is given the address of its own m_posture entry. The array is a
            // member and never moves, so those addresses stay valid while m_breaks lives.
            m_breaks.push_back(std::make_unique<clFragileBreakObject>(m_kind, 0, &m_posture[i]));
            start(i);
        }
    }
    ~Scene()
    {
        // The break objects are released before the ground and the model lists they were built
        // against.
        m_breaks.clear();
        clGroundColl::setGround(nullptr, nullptr);
        clFragileDrawObjectList::destroy();
        clDrawObjectCache::destroy();
    }
    bool ok() const { return m_ok; }
    void start(int hi)
    {
        m_breaks[size_t(hi)]->initialize(&m_posture[hi], nsSystem::nsMath::clVector3f(20000.0f, 0.0f, 5000.0f), true, 0);
    }
    // One frame; a break that ended starts again, so all stay in flight.
    void frame()
    {
        for (size_t i = 0; i < m_breaks.size(); ++i) {
            m_breaks[i]->update();
            // Restarting a finished break keeps all ten in flight, so each measured frame covers
            // 300 pieces.
            if (m_breaks[i]->getDestroyFlag()) {
                start(int(i));
            }
        }
    }

private:
    bool m_ok = false;
    std::unique_ptr<coursegrid::GroundGrid> m_grid;
    nsFragile::_stFragile m_kind;
    // Sized for the ten objects that the constructor's loop creates.
    NNS_MATRIX m_posture[10];
    std::vector<std::unique_ptr<clFragileBreakObject>> m_breaks;
};

void BM_BreakFrame300Pieces(benchmark::State& state)
{
    Scene s;
    if (!s.ok()) {
        state.SkipWithError("no graphics frame (needs an X display)");
        return;
    }
    for (auto _ : state) {
        s.frame();
    }
}
BENCHMARK(BM_BreakFrame300Pieces)->Unit(benchmark::kMicrosecond);

}  // namespace

/*
 * Times a shadowed frame and its two halves through clGraphics, clShadowMap and clDrawObject. A
 * Scene built on first use writes a 500-triangle patch model, its checker texture and the shadow
 * settings into the shared bench folder, creates the off-screen buffers and shadow map, loads 31
 * draw objects, and places the camera and light. shadowPasses renders the first 30 objects into
 * the default map, blurs it, then the last object alone into the stage map, so the stage must stay
 * last. Each benchmark skips when the scene's ok is false.
 */
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_frame.h"
#include "datawriter/dds_writer.h"
#include "datawriter/demo_tree.h"
#include "datawriter/model_writer.h"
#include "datawriter/shadow_conf.h"
#include "fbo_param_list.h"
#include "kernel/draw_object.h"
#include "kernel/fbo.h"
#include "kernel/shadow_map.h"
#include "nn/nncamera.h"
#include "nn/nnmath.h"

namespace {

// A textured, lit bumpy patch of 500 triangles: ten strips of 50.
demodata::Model patch500()
{
    // The box supplies the material and texture name; its geometry is replaced below.
    demodata::Model m = demodata::boxModel("patch.dds", 1.0f);
    demodata::ModelVertexList v;
    demodata::ModelPrimList p;
    for (int row = 0; row < 10; ++row) {
        std::vector<uint16_t> strip;
        // 26 columns of two vertices give 52 indices, 50 triangles a strip; ten strips make 500
        // from 520 vertices, well within uint16.
        for (int col = 0; col < 26; ++col) {
            for (int k = 0; k < 2; ++k) {
                // k picks the strip's near or far edge: row 3 gives z -0.2 for k 0 and -0.1 for k
                // 1.
                const float x = float(col) / 25.0f - 0.5f, z = float(row + k) / 10.0f - 0.5f;
                strip.push_back(uint16_t(v.vertexCount()));
                // Heights cycle 0, 0.05, 0.1 along the diagonals, so lighting varies across the
                // patch.
                v.positions.insert(v.positions.end(), {x, 0.05f * float((col + row) % 3), z});
                v.normals.insert(v.normals.end(), {0, 1, 0});
                v.uvs.insert(v.uvs.end(), {x + 0.5f, z + 0.5f});
            }
        }
        p.prims.push_back(strip);
    }
    m.vtxLists = {v};
    m.primLists = {p};
    return m;
}

struct Scene {
    Scene()
    {
        // Without the shared frame there is no GL context, so ok stays false.
        if (!benchFrame().ok) {
            return;
        }
        const std::string dir = benchFrame().dir;
        std::string error;
        // The model is loaded from the same path below; the shared frame already chdir'd into dir.
        ok = demodata::writeFile(dir + "/bench/patch.lno", demodata::writeModelFile(patch500()), &error) &&
             demodata::writeFile(dir + "/bench/patch.dds", demodata::checkerDds(64, 0xFF806040, 0xFFC0A080), &error) &&
             demodata::writeShadowMapConf(dir, &error);
        fboParamListSetSize(1280, 768, 1280, 768);
        ok = ok && clFrameBufferObjectManager::create(l_fbo_param_list, DRAW_BUFFER_ID_TERMINAL) && clShadowMap::create();
        // Loading stops at the first object that fails, leaving ok false.
        for (int i = 0; ok && i < 31; ++i) {
            objects.emplace_back(new clDrawObject((dir + "/bench/patch.lno").c_str(), nullptr, nullptr));
            ok = objects.back()->isLoad();
            NNS_MATRIX place;
            if (i < 30) {
                // A 6 x 5 grid 1.5 apart: i 13 lands at x -2.25, z 0; i 29 at 3.75, 3.
                nnMakeTranslateMatrix(&place, float(i % 6) * 1.5f - 3.75f, 0.5f, float(i / 6) * 1.5f - 3.0f);
            } else {
                nnMakeScaleMatrix(&place, 12.0f, 1.0f, 12.0f);  // the stage under them
            }
            objects.back()->setPostureMatrix(place);
        }
        // Fields not set here, the target among them, are zeroed by the braces.
        NNS_CAMERA_TARGET_UPVECTOR cam{};
        cam.Position = {0, 8, 9};
        cam.UpVector = {0, 1, 0};
        NNS_MATRIX view;
        nnMakeTargetUpVectorCameraViewMatrix(&view, &cam);
        clGraphics::getInstance().getView().setCameraMatrix(view);
        clShadowMap& s = clShadowMap::getInstance();
        s.setLightPosition(5, 30, 5);
        s.setTargetPosition(0, 0, 0);
        clMatrix posture;
        posture.identity();
        s.setTargetPosture(posture);
    }
    bool ok = false;
    std::vector<std::unique_ptr<clDrawObject>> objects;
};

Scene& benchScene()
{
    // Built on the first call, before any timing loop, and shared by the three benchmarks.
    static Scene s;
    return s;
}

// The car map with its blur and the stage map.
void shadowPasses(Scene& scene)
{
    clShadowMap& s = clShadowMap::getInstance();
    s.beginMakeShadowMap(SHADOW_MAP_ID_DEFAULT);
    // i + 1 < size leaves out the stage and stays correct when objects is empty.
    for (size_t i = 0; i + 1 < scene.objects.size(); ++i) {
        scene.objects[i]->updateDrawShadow(true, true);
        scene.objects[i]->drawToShadowMap(DRAW_MODE_ALL, SHADOW_MAP_ID_DEFAULT);
    }
    s.endMakeShadowMap();
    // The blur runs on the finished car map, before the stage pass starts.
    s.makeSoftShadow(SHADOW_MAP_ID_DEFAULT);
    s.beginMakeShadowMap(SHADOW_MAP_ID_STAGE);
    scene.objects.back()->updateDrawShadow(false, false);
    scene.objects.back()->drawToShadowMap(DRAW_MODE_ALL, SHADOW_MAP_ID_STAGE);
    s.endMakeShadowMap();
}

}  // namespace

// A race-like frame: 30 draw objects of 500 triangles cast into the car map,
// which is blurred, the stage casts into the stage map, then all are drawn
// receiving the car map; to the end of drawing (glFinish), wall time.
static void thirtyObjectsWithShadows(benchmark::State& state)
{
    Scene& scene = benchScene();
    if (!scene.ok) {
        state.SkipWithError("no display, graphics frame or scene");
        return;
    }
    clGraphics& g = clGraphics::getInstance();
    for (auto _ : state) {
        g.clearGraphicBuffer();
        g.begin();
        shadowPasses(scene);
        // Selected before drawing so every drawAndShadow samples the blurred car map.
        clShadowMap::getInstance().setMaterialControlShadowMap(SHADOW_MAP_ID_DEFAULT);
        for (auto& o : scene.objects) {
            o->drawAndShadow(DRAW_MODE_ALL);
        }
        g.draw();
        g.end();
        // Waits for the driver, so its work falls inside the measured wall time.
        glFinish();
    }
}
BENCHMARK(thirtyObjectsWithShadows)->Unit(benchmark::kMillisecond)->UseRealTime();

// Its parts: the 30 objects and the stage drawn without shadows, and the
// shadow passes alone.
static void shadowPassesOnly(benchmark::State& state)
{
    Scene& scene = benchScene();
    if (!scene.ok) {
        state.SkipWithError("no display, graphics frame or scene");
        return;
    }
    for (auto _ : state) {
        // Shadow passes target their own maps, so no clear or begin is needed.
        shadowPasses(scene);
        glFinish();
    }
}
BENCHMARK(shadowPassesOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
static void thirtyObjectsWithoutShadows(benchmark::State& state)
{
    Scene& scene = benchScene();
    if (!scene.ok) {
        state.SkipWithError("no display, graphics frame or scene");
        return;
    }
    clGraphics& g = clGraphics::getInstance();
    for (auto _ : state) {
        g.clearGraphicBuffer();
        g.begin();
        for (auto& o : scene.objects) {
            // Each object is updated before its draw, as the shadow path does in updateDrawShadow.
            o->update(true, true);
            o->draw(DRAW_MODE_ALL);
        }
        g.draw();
        g.end();
        glFinish();
    }
}
BENCHMARK(thirtyObjectsWithoutShadows)->Unit(benchmark::kMillisecond)->UseRealTime();

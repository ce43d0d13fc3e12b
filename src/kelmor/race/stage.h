#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "base/game_def-kelmor.h"
#include "kelmor/race/stage_param.h"
#include "kernel/draw_def.h"
#include "nn/nnobject.h"

class clDrawObject;

// The node-type bit that keeps a node (and what it carries) out of the drawn
// node status.
const unsigned STAGE_NODE_HIDE_FLAG = 0x10;

// A stage model as the clipping sees it: its node tree and its node names.
struct stStageNodeModel {
    NNS_OBJECT* m_object = nullptr;
    // The index of a named node, -1 when the model has no such name.
    std::function<int(const char*)> m_index_of;
};

// The scenery of one race stage: road, background, sky and the caster of the
// stage's drop shadow, updated and drawn in the race picture's passes.
class clStage {
public:
    class clStageInterface {
    public:
        virtual ~clStageInterface() {}
        virtual void setPosition(float, float) {}
        virtual void update() {}
        virtual void updateDraw() {}
        virtual void updateDrawStage() {}
        virtual void updateDrawSky() {}
        virtual void updateDrawStageAfterView() {}
        virtual void updateDrawSkyAfterView() {}
        virtual void drawStage(emDrawMode) {}
        virtual void drawSky(emDrawMode) {}
        virtual void drawStageAndView(emDrawMode) {}
        virtual void drawSkyAndView(emDrawMode) {}
        virtual void updateDrawShadowStage() {}
        virtual void drawStageToShadowMap(emDrawMode) {}
        virtual void drawStageAndShadow(emDrawMode, bool) {}
        virtual void updateStageDropShadow() {}
        virtual void drawStageDropShadowToShadowMap(emDrawMode) {}
    };

    // A clipping stage when hclip, else the plain one. A stage id outside
    // 0..3 builds no stage: every call then does nothing.
    clStage(nsKelmorGameDef::emStageId hstage, bool hclip);
    virtual ~clStage();

    void setPosition(float hx, float hz) { m_stage->setPosition(hx, hz); }
    void update() { m_stage->update(); }
    void updateDraw() { m_stage->updateDraw(); }
    void updateDrawStage() { m_stage->updateDrawStage(); }
    void updateDrawSky() { m_stage->updateDrawSky(); }
    void updateDrawStageAfterView() { m_stage->updateDrawStageAfterView(); }
    void updateDrawSkyAfterView() { m_stage->updateDrawSkyAfterView(); }
    void drawStage(emDrawMode hmode) { m_stage->drawStage(hmode); }
    void drawSky(emDrawMode hmode) { m_stage->drawSky(hmode); }
    void drawStageAndView(emDrawMode hmode) { m_stage->drawStageAndView(hmode); }
    void drawSkyAndView(emDrawMode hmode) { m_stage->drawSkyAndView(hmode); }
    void updateDrawShadowStage() { m_stage->updateDrawShadowStage(); }
    void drawStageToShadowMap(emDrawMode hmode) { m_stage->drawStageToShadowMap(hmode); }
    void drawStageAndShadow(emDrawMode hmode, bool huse_shadow) { m_stage->drawStageAndShadow(hmode, huse_shadow); }
    void updateStageDropShadow() { m_stage->updateStageDropShadow(); }
    void drawStageDropShadowToShadowMap(emDrawMode hmode) { m_stage->drawStageDropShadowToShadowMap(hmode); }

    clStageInterface* getInterface() { return m_stage.get(); }

private:
    std::unique_ptr<clStageInterface> m_stage;
};

// The stage's four models into the draw-object cache under the race key, as
// the loading before a race does (main thread). Nothing without a cache or
// for a stage id outside 0..3.
void StageLoadModels(nsKelmorGameDef::emStageId hstage);

// One stage model: loaded here, or taken from the draw-object cache, whose
// objects the wrapper does not own.
class clDrawObjectWrapper {
public:
    explicit clDrawObjectWrapper(const char* hpath);
    virtual ~clDrawObjectWrapper();
    clDrawObjectWrapper(const clDrawObjectWrapper&) = delete;
    clDrawObjectWrapper& operator=(const clDrawObjectWrapper&) = delete;

    clDrawObject* m_object = nullptr;
    bool m_cache = false;
};

// The stage's models, each drawn in its passes; a model the stage names no
// file for is left out.
class clStageDefault : public clStage::clStageInterface {
public:
    explicit clStageDefault(nsKelmorGameDef::emStageId hstage);
    ~clStageDefault() override;

    void setPosition(float hx, float hz) override
    {
        m_x = hx;
        m_z = hz;
    }
    void updateDraw() override;
    void updateDrawStage() override;
    void updateDrawSky() override;
    void drawStage(emDrawMode hmode) override;
    void drawSky(emDrawMode hmode) override;
    void drawStageAndView(emDrawMode hmode) override;
    void updateDrawShadowStage() override;
    void drawStageToShadowMap(emDrawMode hmode) override;
    void drawStageAndShadow(emDrawMode hmode, bool huse_shadow) override;
    void updateStageDropShadow() override;
    void drawStageDropShadowToShadowMap(emDrawMode hmode) override;

    // The model of a kind, for the clipping; no object when absent.
    stStageNodeModel getNodeModel(emStageModel hmodel) const;
    clDrawObject* getModel(emStageModel hmodel) const;

protected:
    // No models: the clipping over models made elsewhere.
    clStageDefault() {}

    std::unique_ptr<clDrawObjectWrapper> m_ground_shadow_on;   // the road
    std::unique_ptr<clDrawObjectWrapper> m_ground_shadow_off;  // the background
    std::unique_ptr<clDrawObjectWrapper> m_sky;
    std::unique_ptr<clDrawObjectWrapper> m_stage_drop_shadow;
    float m_x = 0.0f;
    float m_z = 0.0f;
};

// The stage whose named model parts are shown by the rectangle of the ground
// plane that holds the camera.
class clStageClip : public clStageDefault {
public:
    class clNode;
    class clArea;

    // The clipping of one model: its nodes by name, its areas in row order
    // and its always- and mirror-hidden nodes.
    class clData {
    public:
        clData(const stAreaData* hareas, int hmember, const stStageNodeModel& hmodel, const char* const* hhide,
               int hhide_num, const char* const* hhide_mirror, int hhide_mirror_num);
        virtual ~clData();
        clData(const clData&) = delete;
        clData& operator=(const clData&) = delete;

        void update(float hx, float hz, bool hmirror);

        std::vector<clNode*> m_node_list;
        std::vector<clNode*> m_hide_node_list;
        std::vector<clNode*> m_hide_node_list_mirror;
        std::vector<clArea*> m_area_list;
        int m_wait = 5;
    };

    explicit clStageClip(nsKelmorGameDef::emStageId hstage);
    // The clipping of the given models (by kind, null where absent): the
    // stage's tables over models made elsewhere.
    clStageClip(nsKelmorGameDef::emStageId hstage, const stStageNodeModel hmodels[STAGE_MODEL_TERMINAL]);
    ~clStageClip() override;

    void update() override;
    clData* getData(emStageModel hmodel) const { return m_datas[hmodel]; }

private:
    void build_(nsKelmorGameDef::emStageId hstage, const stStageNodeModel hmodels[STAGE_MODEL_TERMINAL]);

    clData* m_datas[STAGE_MODEL_TERMINAL] = {nullptr, nullptr, nullptr, nullptr};
};

// One named node of a stage model with its whole subtree.
class clStageClip::clNode {
public:
    clNode(const stStageNodeModel& hmodel, const char* hname);
    void setVisible(bool h) { m_visible = h; }
    void updateNode();
    void setVisibleForce(bool h);
    bool getVisible() const { return m_visible; }
    bool isValid() const { return m_node_index >= 0; }

    std::vector<NNS_NODE*> m_nns_node_list;
    int m_node_index = -1;
    bool m_visible = true;
    bool m_old_visible = true;

private:
    void write_(bool hvisible);
};

class clStageClip::clArea {
public:
    explicit clArea(const stAreaData& hdata) : m_area_data(hdata) {}
    bool isInside(float hx, float hz) const
    {
        return m_area_data.m_x0 <= hx && hx <= m_area_data.m_x1 && m_area_data.m_z0 <= hz && hz <= m_area_data.m_z1;
    }
    const stAreaData& m_area_data;
    std::vector<clNode*> m_node_list;
};

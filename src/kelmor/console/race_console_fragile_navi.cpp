/*
 * Draws one camera-facing marker model at each entry of the breakable-object manager's icon
 * position list. update() caches the manager's list pointer each frame, or setIconList() sets it
 * directly. draw() then reads up to the list's count of icons. For each one it builds a posture
 * from the camera matrix and the distance to the position given by setPlayerPosition(), sets the
 * icon's animation frame and draws. All icons of one draw() share a single draw-object run opened
 * by clIconRun.
 */
#include "kelmor/console/race_console_fragile_navi.h"

#include <algorithm>
#include <cmath>

#include "kelmor/console/console_link_values.h"
#include "kelmor/console/console_util.h"
#include "kernel/draw_object.h"
#include "kernel/graphics.h"
#include "nn/nndrawobject.h"
#include "nn/nnmath.h"

namespace {

// Nothing but the icon model draws between two icons, so the second and
// later icons find its vertex arrays and material still set up.
class clIconRun {
public:
    clIconRun() { nnBeginDrawObjectRun(); }
    ~clIconRun() { nnEndDrawObjectRun(); }
    clIconRun(const clIconRun&) = delete;
    clIconRun& operator=(const clIconRun&) = delete;
};

}  // namespace

const char* const clRaceConsoleFragileNavi::ModelFile = "data-kelmor/console/fragile/destroy.lno";
const char* const clRaceConsoleFragileNavi::ModelFile_CN = "data-kelmor/console/CN_fragile/destroy.lno";

clRaceConsoleFragileNavi::clRaceConsoleFragileNavi(clSpriteManager*)
{
    // Zeroed so that, before any setPlayerPosition() call, icon scale is measured from the origin.
    m_player_pos.zero();
    const bool cn = ConsoleLanguage() == nsKelmorGameDef::LANGUAGE_MODE_CN;
    // The model reports a file it cannot read by name; its icons are then not drawn.
    m_model.reset(new clDrawObject(cn ? ModelFile_CN : ModelFile, nullptr, nullptr));
}

clRaceConsoleFragileNavi::~clRaceConsoleFragileNavi() {}

bool clRaceConsoleFragileNavi::isModelLoaded() const
{
    // False both when there is no model object and when its file did not load; draw() then shows
    // no icon.
    return m_model && m_model->isLoad();
}

void clRaceConsoleFragileNavi::update()
{
    // When no manager is alive the pointer becomes null and draw() shows nothing until a later
    // update finds one.
    m_fragile_pos = clFragileManager::isLive() ? clFragileManager::getInstance().getIconPositionList() : nullptr;
}

void clRaceConsoleFragileNavi::iconPosture(const NNS_MATRIX& hcamera, const _stFragileIconPosition& hicon,
                                           bool hmirrored, NNS_MATRIX* hposture, emDrawMode* hmode) const
{
    const float dx = hicon.m_pos.x - m_player_pos.x, dy = hicon.m_pos.y - m_player_pos.y,
                dz = hicon.m_pos.z - m_player_pos.z;
    const float d = std::sqrt((dx * dx + dy * dy) + dz * dz);
    // Scale grows linearly with distance: 18 at the car and (1 + 0.002 * 500) * 18 = 36 at 500
    // units. A mirrored view draws back faces as well.
    const float s = (1.0f + 0.002f * d) * 18.0f;
    *hposture = ConsoleFacingPosture(hcamera, s, hmirrored, hicon.m_pos.x, hicon.m_pos.y, hicon.m_pos.z);
    *hmode = hmirrored ? emDrawMode(DRAW_MODE_ALL | DRAW_MODE_BACKSIDE) : DRAW_MODE_ALL;
}

void clRaceConsoleFragileNavi::draw()
{
    // Each of these conditions on its own draws nothing: no list, a count of 0 or less, an
    // unloaded model or no graphics. The check comes before the run is opened.
    if (m_fragile_pos == nullptr || m_fragile_pos->_nNum <= 0 || !isModelLoaded() || !clGraphics::isLive()) {
        return;
    }
    const NNS_MATRIX& camera = clGraphics::getInstance().getView().getCameraMatrix();
    const bool mirrored = ConsoleMirrorView();
    // Only the entries the list holds: a count beyond it is not read.
    const size_t n = std::min(size_t(m_fragile_pos->_nNum), m_fragile_pos->_vParam.size());
    // Opened once before the loop and closed by its destructor when draw() returns, so the end
    // call always pairs with the begin.
    const clIconRun run;
    for (size_t i = 0; i < n; ++i) {
        const _stFragileIconPosition& icon = m_fragile_pos->_vParam[i];
        NNS_MATRIX posture;
        emDrawMode mode;
        iconPosture(camera, icon, mirrored, &posture, &mode);
        m_model->setPostureMatrix(posture);
        // The object and material animations both take the icon's own frame, so icons drawn with
        // the one model still animate apart.
        m_model->setObjectFrame(icon.m_object_frame);
        m_model->setMaterialFrame(icon.m_object_frame);
        // Posture and frames are set before each icon's update() and draw(), since one model
        // object is reused for every icon.
        m_model->update(true, true);
        m_model->draw(mode);
    }
}

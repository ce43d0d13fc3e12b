/*
 * Shows where rival cars are relative to the own car: a floating colour-and-name marker above each
 * rival in the 3D view, and a pair of HUD sprites near the bottom edge, clamped away from the
 * screen sides. setPosition fills one slot per rival each frame: by player id in versus, by rank
 * in single, and slot 0 for the time-attack ghost. draw_model refreshes the own car's position and
 * judge point and records each slot's squared distance. draw then places the arrows farthest first
 * and clears every slot, so setPosition must be called again before the next frame's draws. In
 * versus, update also drives the take-down alert sound from the nearest boosting rival.
 */
#include "kelmor/console/race_console_rival_navi.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "kelmor/console/console_link_values.h"
#include "kelmor/console/console_object.h"
#include "kelmor/console/console_util.h"
#include "kelmor/sound/race_sound.h"
#include "kernel/graphics.h"
#include "kernel/tallowmir/smptex.h"
#include "nn/nnmath.h"
#include "nn/nntexture.h"
#include "sprite/sprite_entry.h"
#include "sprite/sprite_manager.h"

// Indexed by texture id: 0–3 are versus names, 4–8 single-race rank names, 9 the ghost, and 10–13
// arrow colours. The m_name_id and m_color_id values set in setPosition index into this order and
// into SpriteFile.
const char* const clRaceConsoleRivalNavi::TextureFileName[TextureFileNum] = {
    "cons_kel_1p.dds",     "cons_kel_2p.dds",     "cons_kel_3p.dds",     "cons_kel_4p.dds",
    "cons_kel_cp_1st.dds", "cons_kel_cp_2nd.dds", "cons_kel_cp_3rd.dds", "cons_kel_cp_4th.dds",
    "cons_kel_cp_5th.dds", "cons_kel_ghost.dds",  "cons_kel_red.dds",    "cons_kel_blue.dds",
    "cons_kel_yellow.dds", "cons_kel_green.dds",
};
// Console sprite image ids, one per texture in the same index order. They are loaded in the
// constructor, freed in the destructor, and used by draw for the HUD arrows.
const int clRaceConsoleRivalNavi::SpriteFile[TextureFileNum] = {2337, 486,  314, 836,  1691, 2316, 2702,
                                                                617,  1322, 1008, 376, 449,  2682, 2637};
const char* const clRaceConsoleRivalNavi::TexturePath = "./data-kelmor/console/navi/";
const char* const clRaceConsoleRivalNavi::TexturePath_CN = "./data-kelmor/console/CN_navi/";

namespace {

const float EPS = 1.1920929e-07f;
const int NAME_ID_GHOST = 9;
const int COLOR_ID_BLUE = 11;
const int COLOR_ID_BASE = 10;

// Returns a copy scaled to length 1, or the zero vector unchanged, so coincident points cause no
// division by zero.
clVector3 unit(const clVector3& v)
{
    clVector3 u = v;
    const float l = u.length();
    if (l > 0.0f) {
        u.init(u.x / l, u.y / l, u.z / l);
    }
    return u;
}

clVector3 sub(const clVector3& a, const clVector3& b)
{
    return clVector3(a.x - b.x, a.y - b.y, a.z - b.z);
}

// Builds a 16x16 quad centred on the origin as a four-vertex triangle strip in opaque white. The
// marker and name quads start out identical; only the name quad's colour is later rewritten for
// blinking.
void vtxInit(NNS_PRIM3D_PCT* v)
{
    const float pos[4][2] = {{-8, 8}, {-8, -8}, {8, 8}, {8, -8}};
    const float uv[4][2] = {{1, 0}, {0, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        v[i].Pos.x = pos[i][0];
        v[i].Pos.y = pos[i][1];
        v[i].Pos.z = 0.0f;
        v[i].Col = 0xFFFFFFFFu;
        v[i].Tex.u = uv[i][0];
        v[i].Tex.v = uv[i][1];
    }
}

// The own car's position and forward and side axes (posture rows 2 and 0),
// or null when the car is not in the race.
const clGameRule::clCarWork* ownCar(nsKelmorGameDef::emPlayerId hid)
{
    const clGameRule::clCarWork* w = ConsoleCarWork(hid);
    return w != nullptr && w->m_used ? w : nullptr;
}

// Reads the first three floats of a 4-wide row of the posture matrix. A null car yields zero,
// which unit() leaves as zero.
clVector3 postureRow(const clGameRule::clCarWork* w, int hrow)
{
    if (w == nullptr) {
        return clVector3(0.0f, 0.0f, 0.0f);
    }
    const float* p = w->m_posture.list + 4 * hrow;
    return clVector3(p[0], p[1], p[2]);
}

}  // namespace

clRaceConsoleRivalNavi::clRaceConsoleRivalNavi(clSpriteManager* hsprite_manager, emPlayerId hplayer_id,
                                               emGameMode hgame_mode)
    : m_player_id(hplayer_id), m_game_mode(hgame_mode), m_spr_mgr(ConsoleSpriteManager(hsprite_manager))
{
    // Sprite images are loaded for every texture id; the destructor frees the same list.
    for (int id : SpriteFile) {
        ConsoleImageLoad(id);
    }
    _vPlayerPos.zero();
    _vPlayerForward.zero();
    _vPlayerJudgePos.zero();
    _vBoostAlertPos.zero();
    _vCameraPosition.zero();
    // The texture prefix is switched only for CN and for JP/US; any other language loads from
    // whatever prefix was already set.
    const int language = ConsoleLanguage();
    const std::string old_path = smpTexSetFilePath();
    if (language == nsKelmorGameDef::LANGUAGE_MODE_CN) {
        smpTexSetFilePath(TexturePath_CN);
    } else if (language == nsKelmorGameDef::LANGUAGE_MODE_JP || language == nsKelmorGameDef::LANGUAGE_MODE_US) {
        smpTexSetFilePath(TexturePath);
    }
    // The texture list lives in a zero-filled buffer rounded up to whole 8-byte words; for
    // example, 20 bytes gives 3 words.
    const Uint32 bytes = nnEstimateTexlistSize(TextureFileNum);
    m_texture_list_buf.reset(new uint64_t[(bytes + 7) / 8]());
    nnSetUpTexlist(&m_texture_list, TextureFileNum, m_texture_list_buf.get());
    if (clGraphics::isLive()) {
        for (int i = 0; i < TextureFileNum; ++i) {
            NNS_TEXFILE file{0, const_cast<char*>(TextureFileName[i]), 5, 1, 0, 0};
            NNS_TEXINFO& info = m_texture_list->pTexInfoList[i];
            // A failed load deletes any texture name created and leaves TexName at 0, which
            // isTextureLoaded reads as not loaded. Nothing is loaded here at all when graphics are
            // not live.
            if (smpTexLoadFileOne(&info, &file) < 0) {
                std::fprintf(stderr, "rival navigation: texture %s%s did not load; its markers are not drawn\n",
                             smpTexSetFilePath(), TextureFileName[i]);
                if (info.TexName != 0) {
                    glDeleteTextures(1, &info.TexName);
                }
                info.TexName = 0;
            }
        }
    }
    // Other loaders read from the prefix they set.
    smpTexSetFilePath(old_path.c_str());
    vtxInit(m_vtx_marker);
    vtxInit(m_vtx_name);
    // One slot per rival the mode can show: five ranks in single, the ghost in time attack, four
    // players in versus, and none otherwise, so setPosition and draw do nothing in other modes.
    const size_t slots = m_game_mode == nsKelmorGameDef::GAME_MODE_SINGLE       ? 5
                         : m_game_mode == nsKelmorGameDef::GAME_MODE_TIMEATTACK ? 1
                         : m_game_mode == nsKelmorGameDef::GAME_MODE_VERSUS     ? 4
                                                                                : 0;
    _stMakerData zero{};
    zero.m_position.zero();
    zero._vSubPos.zero();
    m_work.assign(slots, zero);
}

clRaceConsoleRivalNavi::~clRaceConsoleRivalNavi()
{
    if (m_texture_list != nullptr) {
        smpTexRelease(m_texture_list);
    }
    for (int id : SpriteFile) {
        ConsoleImageFree(id);
    }
}

bool clRaceConsoleRivalNavi::isTextureLoaded(int hindex) const
{
    return m_texture_list != nullptr && hindex >= 0 && hindex < TextureFileNum &&
           m_texture_list->pTexInfoList[hindex].TexName != 0;
}

void clRaceConsoleRivalNavi::setPosition(emPlayerId hid, const clVector3& hposition)
{
    // The own car never gets a slot, so in versus the slot for its id stays unused.
    if (hid == m_player_id) {
        return;
    }
    const clGameRule::clCarWork* w = ConsoleCarWork(hid);
    if (w == nullptr) {
        return;
    }
    switch (m_game_mode) {
    case nsKelmorGameDef::GAME_MODE_TIMEATTACK:
        // Any ghost car with id 0–3 overwrites slot 0, so the last such call in a frame wins.
        if (hid >= 0 && hid <= 3 && w->m_ghost && !m_work.empty()) {
            m_work[0].m_position = hposition;
            m_work[0].m_name_id = NAME_ID_GHOST;
            m_work[0].m_color_id = COLOR_ID_BLUE;
            m_work[0].m_is_used = true;
        }
        break;
    case nsKelmorGameDef::GAME_MODE_VERSUS:
        if (hid >= 0 && hid <= 3 && size_t(hid) < m_work.size()) {
            _stMakerData& s = m_work[size_t(hid)];
            // A colour out of range shows the blue arrow.
            const int color = ConsoleCabinetColor(hid);
            s.m_position = hposition;
            s.m_name_id = hid;
            // For example, cabinet colour 2 selects texture 12.
            s.m_color_id = color >= 0 ? COLOR_ID_BASE + color : COLOR_ID_BLUE;
            s.m_is_used = true;
            // Only versus records the boost flag, so blinking and the take-down alert apply only
            // there.
            s.m_is_boostNow = w->m_boost_now;
        }
        break;
    case nsKelmorGameDef::GAME_MODE_SINGLE:
        // Only ids 4 and up with a rank of 0–4 fill a slot, indexed by rank; name ids 4–8 are the
        // rank textures.
        if (hid >= 4 && w->m_rank >= 0 && w->m_rank <= 4 && size_t(w->m_rank) < m_work.size()) {
            _stMakerData& s = m_work[size_t(w->m_rank)];
            s.m_position = hposition;
            s.m_name_id = w->m_rank + 4;
            s.m_color_id = COLOR_ID_BLUE;
            s.m_is_used = true;
        }
        break;
    default:
        break;
    }
}

void clRaceConsoleRivalNavi::update()
{
    // The blink counter advances on every call in every mode; blinkOff_ reads its low two bits.
    ++_nBlinkCounter;
    if (m_game_mode != nsKelmorGameDef::GAME_MODE_VERSUS) {
        return;
    }
    const clGameRule::clCarWork* own = ownCar(m_player_id);
    const clVector3 forward = unit(postureRow(own, 2));
    clRaceSound* sound = ConsoleRaceSound();
    // The alert search runs only while the own car is absent or not boosting. Otherwise, any alert
    // still sounding is stopped below.
    const clGameRule::clCarWork* any = ConsoleCarWork(m_player_id);
    if (any == nullptr || !any->m_boost_now) {
        float best = 1000000.0f;
        bool found = false;
        for (const _stMakerData& s : m_work) {
            if (!s.m_is_used || !s.m_is_boostNow) {
                continue;
            }
            const clVector3 d = sub(s.m_position, _vPlayerPos);
            const clVector3 n = unit(d);
            // A rival ahead of the forward axis counts 25 times its squared distance. A boosting
            // car behind therefore wins unless it is more than five times as far away as one
            // ahead. _vPlayerPos here is the value draw_model last stored.
            const float w = n.dot(&forward) >= 0.0f ? 25.0f : 1.0f;
            const float score = w * d.length2();
            if (score < best) {
                best = score;
                _vBoostAlertPos = s.m_position;
                found = true;
            }
        }
        if (found) {
            m_takedown_alert = true;
            // L is a tenth of the weighted distance. A rival 300 units behind gives best 90000 and
            // L 30, so the period is 8 at volume 0.65. At L 1 or less the counter advances but
            // nothing plays.
            const float L = best < 0.001f ? 0.0f : 0.1f * std::sqrt(best);
            int period;
            float volume;
            if (L > 80.0f) {
                period = 32, volume = 0.4f;
            } else if (L > 50.0f) {
                period = 16, volume = 0.5f;
            } else if (L > 25.0f) {
                period = 8, volume = 0.65f;
            } else if (L > 10.0f) {
                period = 4, volume = 0.75f;
            } else if (L > 1.0f) {
                period = 2, volume = 0.85f;
            } else {
                ++m_takedown_alert_ctr;
                return;
            }
            ++m_takedown_alert_ctr;
            // The counter is tested against the period's single bit and reset after each beep. So
            // after a reset, a beep sounds when the counter first reaches the period: at 8 for
            // period 8, or every second frame for period 2.
            if ((m_takedown_alert_ctr & period) != 0) {
                if (sound != nullptr) {
                    sound->playTakeDownAlert(_vBoostAlertPos, m_takedown_alert_angle, volume);
                }
                m_takedown_alert_ctr = 0;
            }
            return;
        }
    }
    // Reached when no boosting rival was found or the own car is boosting; it stops the sound once
    // and clears the counter.
    if (m_takedown_alert) {
        m_takedown_alert = false;
        m_takedown_alert_ctr = 0;
        if (sound != nullptr) {
            sound->stopTakeDownAlert();
        }
    }
}

// True on three frames out of four for a boosting versus rival. This recolours its name quad in 3D
// and zeroes the green and blue of its HUD name sprite.
bool clRaceConsoleRivalNavi::blinkOff_(size_t hslot) const
{
    return m_game_mode == nsKelmorGameDef::GAME_MODE_VERSUS && hslot <= 3 && (_nBlinkCounter & 3) != 0 &&
           m_work[hslot].m_is_boostNow;
}

void clRaceConsoleRivalNavi::quadState_(int htexture)
{
    nnSetPrimitiveBlend(NNE_PRIM_BLEND_BLEND);
    nnSetPrimitiveTexNum(m_texture_list, htexture);
    nnSetPrimitiveTexState(NNE_PRIM_TEXBLEND_MODULATE, NNE_PRIM_TEXCOORD_UV, NNE_PRIM_TEXWRAP_REPEAT,
                           NNE_PRIM_TEXWRAP_REPEAT);
    nnBeginDrawPrimitive3D(NNE_PRIM3D_FMT_PCT, NNE_PRIM_ALPHABLEND_ON, NNE_PRIM_LIGHT_DISABLE, NNE_PRIM_CULL_NONE);
}

void clRaceConsoleRivalNavi::draw_model()
{
    // The own car's position and forward axis are kept from the last frame it was in the race. The
    // judge point sits 20 units ahead of it, and arrowPlace and update read these values.
    if (const clGameRule::clCarWork* own = ownCar(m_player_id)) {
        _vPlayerPos.init(own->m_tns.m_x, own->m_tns.m_y, own->m_tns.m_z);
        _vPlayerForward = postureRow(own, 2);
    }
    const clVector3 fwd = unit(_vPlayerForward);
    _vPlayerJudgePos.init(_vPlayerPos.x + 20.0f * fwd.x, _vPlayerPos.y + 20.0f * fwd.y,
                          _vPlayerPos.z + 20.0f * fwd.z);
    if (!clGraphics::isLive()) {
        return;
    }
    const NNS_MATRIX& camera = clGraphics::getInstance().getView().getCameraMatrix();
    const bool mirrored = ConsoleMirrorView();
    for (size_t i = 0; i < m_work.size(); ++i) {
        _stMakerData& s = m_work[i];
        if (!s.m_is_used) {
            continue;
        }
        // Squared distances are measured from the judge point and stored before any skip, so draw
        // can still sort by them and place arrows.
        const clVector3 S = sub(s.m_position, _vPlayerJudgePos);
        s._fLength = S.length2();
        s._vSubPos = S;
        // After the start, markers behind the judge point are not drawn in 3D; only the HUD arrows
        // show them.
        if (unit(S).dot(&fwd) < 0.0f && m_start_flag) {
            continue;
        }
        // The marker scale grows with distance: 500 units away gives 1 + 0.002 × 500 = 2.
        const float k = 1.0f + 0.002f * std::sqrt(s._fLength);
        auto base = [&]() {
            return ConsoleFacingPosture(camera, k, mirrored, s.m_position.x, s.m_position.y + 30.0f,
                                        s.m_position.z);
        };
        // A marker whose texture did not load is not drawn.
        if (isTextureLoaded(s.m_color_id)) {
            NNS_MATRIX m = base();
            nnRotateZMatrix(&m, &m, 0x3FFF);
            nnMultiplyMatrix(&m, &camera, &m);
            nnSetPrimitive3DMatrix(&m);
            quadState_(s.m_color_id);
            nnDrawPrimitive3D(NNE_PRIM_TRIANGLE_STRIP, m_vtx_marker, 4);
            nnEndDrawPrimitive3D();
        }
        const NNS_RGBA8888 color = blinkOff_(i) ? 0xFF0000FFu : 0xFFFFFFFFu;
        // The name vertices are rewritten only when the blink colour differs from the previous
        // slot's.
        if (m_vtx_name[0].Col != color) {
            for (NNS_PRIM3D_PCT& v : m_vtx_name) v.Col = color;
        }
        if (isTextureLoaded(s.m_name_id)) {
            NNS_MATRIX m = base();
            nnRotateZMatrix(&m, &m, -0x3FFF);
            nnRotateYMatrix(&m, &m, 0x7FFF);
            nnMultiplyMatrix(&m, &camera, &m);
            nnSetPrimitive3DMatrix(&m);
            quadState_(s.m_name_id);
            nnDrawPrimitive3D(NNE_PRIM_TRIANGLE_STRIP, m_vtx_name, 4);
            nnEndDrawPrimitive3D();
        }
    }
}

bool clRaceConsoleRivalNavi::arrowPlace(const _stMakerData& s, float* hx, float* hscale) const
{
    // Unused slots, rivals beyond 1000 units (squared length 1000000), and any rival before the
    // start get no arrow.
    if (!s.m_is_used || s._fLength > 1000000.0f || !m_start_flag) {
        return false;
    }
    const float W = clGraphics::isLive() ? float(clGraphics::getInstance().getWidth()) : 1280.0f;
    const float xmin = W * 0.091145836f;
    const float len = s._fLength;
    *hscale = len >= 250000.0f ? 0.8f : len >= 25600.0f ? (250000.0f - len) * 4.010695e-06f + 0.8f : 1.7f;
    const clVector3 C = unit(sub(_vPlayerJudgePos, _vCameraPosition));
    const clVector3 N = unit(s._vSubPos);
    const float d = C.dot(&N);
    // An arrow is shown only when the rival's direction from the judge point faces back toward the
    // camera, that is, behind.
    if (d >= 0.0f) {
        return false;
    }
    const clGameRule::clCarWork* own = ownCar(m_player_id);
    const clVector3 V = postureRow(own, 0);
    float x;
    // A rival exactly behind puts the arrow at screen centre.
    if (d == -1.0f) {
        x = W / 2.0f;
    } else {
        // Line 1 through the rival along the own car's forward axis, line 2
        // from the judge point to the camera moved by the side axis; each
        // as b x + a z + c = 0.
        const clVector3 P1 = s.m_position;
        const clVector3 P2(P1.x + _vPlayerForward.x, P1.y + _vPlayerForward.y, P1.z + _vPlayerForward.z);
        const clVector3 Q1 = _vPlayerJudgePos;
        const clVector3 Q2(_vCameraPosition.x + V.x, _vCameraPosition.y + V.y, _vCameraPosition.z + V.z);
        const float a1 = P1.x - P2.x, b1 = P2.z - P1.z, c1 = -P1.x * b1 - P1.z * a1;
        const float a2 = Q1.x - Q2.x, b2 = Q2.z - Q1.z, c2 = -Q1.x * b2 - Q1.z * a2;
        if (std::fabs(b1 - b2) < EPS && std::fabs(a1 - a2) < EPS && std::fabs(c1 - c2) < EPS) {
            return false;
        }
        const float det = a1 * b2 - b1 * a2;
        if (std::fabs(det) < EPS) {
            return false;
        }
        // The intersection is taken relative to the judge point in the x–z plane. Its distance e
        // moves the arrow 0.3 screen units per unit from the centre, to the side chosen by the
        // side axis and flipped when the view is mirrored.
        const float X = (c1 * a2 - a1 * c2) / det - Q1.x;
        const float Z = (b1 * c2 - c1 * b2) / det - Q1.z;
        const float e = std::sqrt(X * X + Z * Z);
        bool q = V.dot(&N) < 0.0f;
        if (ConsoleMirrorView()) {
            q = !q;
        }
        x = q ? W / 2.0f + 0.3f * e : W / 2.0f - 0.3f * e;
    }
    *hx = x < xmin ? xmin : (x > W - xmin ? W - xmin : x);
    return true;
}

void clRaceConsoleRivalNavi::draw()
{
    const float H = clGraphics::isLive() ? float(clGraphics::getInstance().getHeight()) : 768.0f;
    // Arrows sit just above the bottom edge: at 760 on a 768-high screen.
    const float y = H - H * 0.010416667f;
    size_t order[5] = {0, 1, 2, 3, 4};
    const size_t n = m_work.size() < 5 ? m_work.size() : 5;
    // Farthest first, so that nearer rivals lie on top; equal lengths keep
    // their order.
    for (size_t i = 0; i + 1 < n; ++i) {
        for (size_t j = 0; j + 1 < n - i; ++j) {
            if (m_work[order[j]]._fLength < m_work[order[j + 1]]._fLength) {
                std::swap(order[j], order[j + 1]);
            }
        }
    }
    for (size_t o = 0; o < n && m_spr_mgr != nullptr; ++o) {
        const size_t i = order[o];
        float x, k;
        if (!arrowPlace(m_work[i], &x, &k)) {
            continue;
        }
        // Blinking zeroes green and blue only on the name sprite; the colour sprite keeps a white
        // modulate.
        const float c = blinkOff_(i) ? 0.0f : 1.0f;
        const int images[2] = {SpriteFile[m_work[i].m_color_id], SpriteFile[m_work[i].m_name_id]};
        for (int p = 0; p < 2; ++p) {
            clSpriteEntry e(images[p], true);
            e.setPosition(x, y, 0.0f);
            e.setScale(k, k);
            // The sprite is centred horizontally and anchored at its bottom, so each arrow stands
            // on y.
            e.setCenter(0.5f, 1.0f);
            e.setBlendMode(nsSprite::BLEND_MODE_NONE);
            e.setModulateColor(1.0f, p == 0 ? 1.0f : c, p == 0 ? 1.0f : c, 1.0f);
            m_spr_mgr->entry(e);
        }
    }
    // Every slot is cleared after drawing, so a rival that setPosition does not report next frame
    // shows nothing.
    for (_stMakerData& s : m_work) {
        s.m_is_used = false;
        s._fLength = 0.0f;
    }
}

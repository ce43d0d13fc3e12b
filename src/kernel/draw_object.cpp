/*
 * Loads a model file through the binary and texture readers and binds a copy into GL buffer
 * objects. It also loads the model's textures and optional companion files for node names,
 * material motion and node motion, and registers the shader profiles its draw flags need. Each
 * update builds the matrix palette and node status list from a base matrix and steps the motions.
 * The draw calls then choose flag words and a palette, which may first be multiplied by a view or
 * light camera. GL release always happens on the main thread.
 */
#include "kernel/draw_object.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "kernel/app_system.h"
#include "kernel/custom_draw.h"
#include "kernel/graphics.h"
#include "kernel/main_thread_release.h"
#include "kernel/nn_system.h"
#include "kernel/tallowmir/smpbin.h"
#include "kernel/tallowmir/smpshader.h"
#include "kernel/tallowmir/smptex.h"
#include "nn/nndrawobject.h"
#include "nn/nnmath.h"
#include "nn/nnnode.h"
#include "nn/nntexture.h"

namespace {

// Shared by every draw object: the divisor for motion frame rates, and whether update clips
// against the view. Only the two setters below change them.
float l_default_frame_count = 60.0f;
bool l_clip_flag = true;

// Packs two 32-bit halves into one 64-bit flag word; for example, drawWord(1, 2) is 0x100000002.
constexpr NNF_DRAWOBJ drawWord(Uint32 high, Uint32 low)
{
    return (NNF_DRAWOBJ(high) << 32) | low;
}

constexpr NNF_BINDOBJ kBindFlag = NNF_BINDOBJ_SKINNED_IN_CLIENT;
constexpr Uint32 kNodeHidden = 0x10;

// Either argument may be null on its own, so a model without textures releases only its buffer
// objects.
void releaseGL(NNS_OBJECT* object, NNS_TEXLIST* texture_list)
{
    if (object != nullptr) {
        nnDeleteBufferObjectGL(object);
    }
    if (texture_list != nullptr) {
        smpTexRelease(texture_list);
    }
}

// Rounds up to whole 8-byte words and zero-fills them. For example, 13 bytes gives two words (16
// bytes), aligned for records set up in place.
std::unique_ptr<uint64_t[]> allocWords(size_t bytes)
{
    return std::unique_ptr<uint64_t[]>(new uint64_t[(bytes + 7) / 8]());
}

// The LOD bias a model's textures load with, by its file name; false when the
// name asks for none.
bool lodBiasOf(const std::string& name, float* bias)
{
    // The first matching entry wins, so order matters. A name with "_bkg.lno" under "/menu/" gets
    // -0.85, not -0.8.
    static const struct {
        const char* part;
        float bias;
    } table[] = {
        {"_bkg.lno", -0.85f}, {"_road.lno", -0.8f}, {"/fragile/", -0.4f},
        {"/car_data2/", -0.35f}, {"/attract/", -0.8f}, {"/menu/", -0.8f},
    };
    for (const auto& e : table) {
        if (name.find(e.part) != std::string::npos) {
            *bias = e.bias;
            return true;
        }
    }
    return false;
}

// Keeps the trailing slash, so "data/car/x.lno" gives "data/car/", ready to use as a reader
// prefix.
std::string directoryOf(const std::string& name)
{
    size_t slash = name.rfind('/');
    // A bare file name lives in the working folder, not at the root.
    return slash == std::string::npos ? std::string("./") : name.substr(0, slash + 1);
}

std::string leafOf(const std::string& name)
{
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Replaces the text after the last dot, or appends when there is none. A dot before the last slash
// belongs to a folder, so "a.d/model" becomes "a.d/model.lna" and "a/m.lno" becomes "a/m.lna".
std::string withExtension(const std::string& name, const char* ext)
{
    size_t dot = name.rfind('.');
    size_t slash = name.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return name + ext;
    }
    return name.substr(0, dot) + ext;
}

// Only regular files count; a folder with the companion's name is treated as absent.
bool fileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The prefixes of the model and texture readers, put back when a load fails.
class clPrefixes {
public:
    clPrefixes() : m_bin(smpBinGetFilePath()), m_tex(smpTexSetFilePath()), m_bias(getMipmapBiasFloat()) {}
    // load and compileShader change all three of these global settings, and restore puts them back
    // only on their failure paths.
    void restore() const
    {
        smpBinSetFilePath(m_bin.c_str());
        smpTexSetFilePath(m_tex.c_str());
        setMipmapBiasFloat(m_bias);
    }

private:
    std::string m_bin, m_tex;
    float m_bias;
};

// Falls back to a static identity matrix when no graphics instance is live, so update still
// multiplies by a valid camera.
const NNS_MATRIX& viewCamera()
{
    static NNS_MATRIX unit = [] {
        NNS_MATRIX m;
        nnMakeUnitMatrix(&m);
        return m;
    }();
    return clGraphics::isLive() ? clGraphics::getInstance().getView().getCameraMatrix() : unit;
}

// Returns null when graphics or its library system is absent, and the palette calls then receive a
// null stack.
NNS_MATRIXSTACK* matrixStack()
{
    if (!clGraphics::isLive() || clGraphics::getInstance().getNNSystem() == nullptr) {
        return nullptr;
    }
    return clGraphics::getInstance().getNNSystem()->getMatrixPalette();
}

}  // namespace

// A companion file image, kept while the records set up in it live.
struct clDrawObject::clBuffer {
    // The destructor body releases the records set up inside the image before the unique_ptr
    // member frees its storage.
    explicit clBuffer(Uint32 n) : size(n), data(allocWords(n)) {}
    ~clBuffer() { smpBinReleaseSetUp(data.get()); }
    Uint32 size;
    std::unique_ptr<uint64_t[]> data;
};

float DrawObjectDefaultFramecountSet(float count)
{
    float old = l_default_frame_count;
    l_default_frame_count = count;
    return old;
}

bool DrawObjectClipFlagSet(bool flag)
{
    bool old = l_clip_flag;
    l_clip_flag = flag;
    return old;
}

// With FrameRate 1 and the default divisor 60, each call adds 1/60. From frame 10 with EndFrame 10
// the step overshoots, so the result is StartFrame. A negative FrameRate runs backwards and wraps
// to EndFrame.
float DrawObjectAdvanceFrame(const NNS_MOTION& motion, float frame)
{
    float next = frame + motion.FrameRate / l_default_frame_count;
    if (next < motion.StartFrame) {
        return motion.EndFrame;
    }
    if (next > motion.EndFrame) {
        return motion.StartFrame;
    }
    return next;
}

// Sets only the flag words and an identity posture; the object stays unloaded until load or
// compileShader.
clDrawObject::clDrawObject()
    : m_object_draw_mode(drawWord(0x00000000, 0x00020070)),
      m_shadow_make_mode_car(drawWord(0x00000008, 0x00000080)),
      m_shadow_make_mode_stage(drawWord(0x00000010, 0x00000080)),
      m_shadow_draw_mode(drawWord(0x00000000, 0x20000000)),
      m_double_side_draw_mode(drawWord(0x00000000, 0x000008A0))
{
    nnMakeUnitMatrix(&m_posture_matrix);
}

clDrawObject::clDrawObject(const char* hobject_file_name, clCustomDraw* hcustom_draw, const char* htexture_path)
    : clDrawObject()
{
    load(hobject_file_name, hcustom_draw, htexture_path);
}

clDrawObject::~clDrawObject()
{
    // Release happens only when a bound copy exists, and both load and compileShader create one.
    if (m_load && m_object_buff) {
        if (!clAppSystem::isLive() || clAppSystem::getInstance().isMainThread()) {
            releaseGL(m_object, m_texture_list);
        } else {
            // GL belongs to the main thread: it releases the bound copy and the
            // textures at its next frame, and their storage with them.
            std::shared_ptr<uint64_t[]> object(std::move(m_object_buff));
            std::shared_ptr<uint64_t[]> textures(std::move(m_texture_list_buff));
            NNS_OBJECT* o = m_object;
            NNS_TEXLIST* t = m_texture_list;
            MainThreadReleaseLater([object, textures, o, t] { releaseGL(o, t); });
        }
    }
}

// With no live app system, every thread counts as the main one.
bool clDrawObject::isMainThread_(const char* what) const
{
    if (clAppSystem::isLive() && !clAppSystem::getInstance().isMainThread()) {
        std::fprintf(stderr, "draw object: %s is refused off the main thread\n", what);
        return false;
    }
    return true;
}

// Reads by leaf name and relies on the binary reader prefix that the caller set to the model's
// folder.
bool clDrawObject::readObject_(const char* name, NNS_TEXFILELIST** texfiles)
{
    const std::string leaf = leafOf(name);
    Uint32 size = smpBinGetFileSize(leaf.c_str());
    if (size == 0) {
        std::fprintf(stderr, "draw object: cannot read the model \"%s\"\n", name);
        return false;
    }
    // The image is temporary. Its set-up records are released below whether or not an object came
    // out of it, and the drawable copy lives in m_object_buff.
    std::unique_ptr<uint64_t[]> image = allocWords(size);
    Sint32 got = smpBinReadFile(leaf.c_str(), image.get(), size);
    if (got <= 0) {
        std::fprintf(stderr, "draw object: cannot read the model \"%s\"\n", name);
        return false;
    }
    NNS_OBJECT* object = nullptr;
    smpBinSetUpObject(&object, texfiles, image.get(), Uint32(got), name);
    bool ok = object != nullptr;
    if (!ok) {
        std::fprintf(stderr, "draw object: the model \"%s\" holds no usable object\n", name);
    } else {
        m_object_buff = allocWords(nnCalcBindBufferObjectSizeGL(object, kBindFlag));
        m_object = reinterpret_cast<NNS_OBJECT*>(m_object_buff.get());
        nnBindBufferObjectGL(m_object, object, kBindFlag);
        // Textures load only when a file list was asked for and names at least one texture.
        // compileShader passes null, so it never loads textures.
        if (texfiles != nullptr && *texfiles != nullptr && (*texfiles)->nTex >= 1) {
            const Sint32 n = (*texfiles)->nTex;
            m_texture_list_buff = allocWords(nnEstimateTexlistSize(n));
            nnSetUpTexlist(&m_texture_list, n, m_texture_list_buff.get());
            std::vector<std::string> failed;
            // A negative result only prints a message: the list stays bound and ok stays true.
            if (smpTexLoadFile(m_texture_list, *texfiles, &failed) < 0) {
                std::string names;
                for (const std::string& f : failed) {
                    names += (names.empty() ? "" : ", ") + f;
                }
                // Said with the model: each one draws black where it is missing.
                std::fprintf(stderr, "draw object: \"%s\": %zu of its %d textures did not load: %s\n", name,
                             failed.size(), int(n), names.c_str());
            }
        }
    }
    smpBinReleaseSetUp(image.get());
    return ok;
}

// Registers one profile for each flag combination the draw calls use: plain, car shadow making,
// shadow drawing and double-sided. Stage shadow making is added when asked. smpBuildShader then
// builds them all in one pass.
void clDrawObject::registerProfiles_(bool stage_shadow)
{
    const NNF_DRAWOBJ o = m_object_draw_mode;
    nnRegistObjectShaderProfilesGL(m_object, o);
    nnRegistObjectShaderProfilesGL(m_object, o | m_shadow_make_mode_car);
    if (stage_shadow) {
        nnRegistObjectShaderProfilesGL(m_object, o | m_shadow_make_mode_stage);
    }
    nnRegistObjectShaderProfilesGL(m_object, o | m_shadow_draw_mode);
    nnRegistObjectShaderProfilesGL(m_object, o | m_double_side_draw_mode);
    smpBuildShader();
}

// Each companion is optional and handled on its own. A missing or unusable one leaves its pointer
// null and its buffer slot empty.
void clDrawObject::readCompanions_(const char* name)
{
    struct Companion {
        const char* ext;
        std::unique_ptr<clBuffer>* buff;
    };
    const Companion list[] = {
        {".lna", &m_node_buff}, {".lnv", &m_material_motion_buff}, {".lnm", &m_object_motion_buff}};
    for (const Companion& c : list) {
        const std::string path = withExtension(name, c.ext);
        if (!fileExists(path)) {
            continue;
        }
        const std::string leaf = leafOf(path);
        Uint32 size = smpBinGetFileSize(leaf.c_str());
        std::unique_ptr<clBuffer> b(new clBuffer(size));
        // A size of zero skips the read and counts as a failure, so the file is reported and
        // skipped.
        Sint32 got = size > 0 ? smpBinReadFile(leaf.c_str(), b->data.get(), size) : -1;
        bool ok = got > 0;
        // The slot address decides which set-up applies; the .lnm entry falls to the last branch.
        if (ok && c.buff == &m_node_buff) {
            smpBinSetUpNodeNameList(&m_node_name_list, b->data.get(), Uint32(got), path.c_str());
            ok = m_node_name_list != nullptr;
        } else if (ok && c.buff == &m_material_motion_buff) {
            smpBinSetUpMaterialMotion(&m_material_motion, b->data.get(), Uint32(got), path.c_str());
            ok = m_material_motion != nullptr;
        } else if (ok) {
            smpBinSetUpMotion(&m_object_motion, b->data.get(), Uint32(got), path.c_str());
            ok = m_object_motion != nullptr;
        }
        if (!ok) {
            // The model loads without the feature this file would add.
            std::fprintf(stderr, "draw object: \"%s\" is skipped\n", path.c_str());
            continue;
        }
        *c.buff = std::move(b);
    }
    // Material motion needs a state buffer sized by the library. The material frame starts at the
    // motion's StartFrame.
    if (m_material_motion != nullptr) {
        m_material_object_buff = allocWords(nnCalcMaterialMotionObjectBufferSize(m_object, m_material_motion));
        m_material_object = reinterpret_cast<NNS_MATMOTOBJ*>(m_material_object_buff.get());
        nnInitMaterialMotionObject(m_material_object, m_object, m_material_motion);
        m_frame = m_material_motion->StartFrame;
    }
}

bool clDrawObject::load(const char* hobject_file_name, clCustomDraw* hcustom_draw, const char* htexture_path)
{
    // A loaded object keeps its model; a second load returns false and changes nothing.
    if (!isMainThread_("a load") || m_load || hobject_file_name == nullptr) {
        return false;
    }
    const std::string name(hobject_file_name);
    // Captures the reader prefixes and mipmap bias before changing them; they are put back only if
    // the model fails to read.
    const clPrefixes before;
    float bias;
    if (lodBiasOf(name, &bias)) {
        setMipmapBiasFloat(bias);
    }
    const std::string dir = directoryOf(name);
    smpBinSetFilePath(dir.c_str());
    // Textures come from the given path, or from the model's own folder when none is given.
    smpTexSetFilePath(htexture_path != nullptr ? htexture_path : dir.c_str());
    NNS_TEXFILELIST* texfiles = nullptr;
    if (!readObject_(hobject_file_name, &texfiles)) {
        before.restore();
        return false;
    }
    m_custom_draw = hcustom_draw;
    if (m_custom_draw != nullptr) {
        // The custom draw's mode bits are ORed in before the profiles are registered, so the
        // profiles cover the same flags that draw uses.
        m_custom_draw->lock();
        m_object_draw_mode |= m_custom_draw->getDrawMode();
    }
    // Sized from the bound object: nMtxPal bounds the palette indices, and nNode bounds every node
    // index via validNode_.
    m_matrix_palette.reset(new NNS_MATRIX[size_t(m_object->nMtxPal)]);
    m_matrix_palette_result.reset(new NNS_MATRIX[size_t(m_object->nMtxPal)]);
    m_node_status_list.reset(new NNF_NODESTATUS[size_t(m_object->nNode)]());
    registerProfiles_(true);
    readCompanions_(hobject_file_name);
    // Must be set before the first update, which returns at once while m_load is false. That
    // update also steps both motions once.
    m_load = true;
    update(true, true);
    setMipmapBiasFloat(0.0f);
    return true;
}

// Runs load's read and profile steps without textures, palettes or status list. Because m_load is
// still set, later loads are refused, and update and draw return at once with no palette.
bool clDrawObject::compileShader(const char* hobject_file_name, clCustomDraw* hcustom_draw)
{
    if (!isMainThread_("a shader build") || m_load || hobject_file_name == nullptr) {
        return false;
    }
    const clPrefixes before;
    const std::string dir = directoryOf(hobject_file_name);
    smpBinSetFilePath(dir.c_str());
    smpTexSetFilePath(dir.c_str());
    if (!readObject_(hobject_file_name, nullptr)) {
        before.restore();
        return false;
    }
    m_custom_draw = hcustom_draw;
    if (m_custom_draw != nullptr) {
        m_custom_draw->lock();
        m_object_draw_mode |= m_custom_draw->getDrawMode();
    }
    registerProfiles_(false);
    m_load = true;
    return true;
}

// Shared by the three update calls. base is the root matrix of the palette, clear_status zeroes
// every node's status first, and clip goes to the palette calculation.
void clDrawObject::updatePalette_(const NNS_MATRIX& base, bool clear_status, NNF_SETNODESTATUS clip,
                                  bool object_motion, bool material_motion)
{
    if (!m_load || !m_matrix_palette) {
        return;
    }
    if (clear_status) {
        nnSetUpNodeStatusList(m_node_status_list.get(), m_object->nNode, 0);
    }
    NNS_MATRIXSTACK* stack = matrixStack();
    // Node motion replaces the static pose. The frame steps only when asked, but the palette is
    // rebuilt at the current frame each time.
    if (m_object_motion != nullptr) {
        if (object_motion) {
            m_object_frame = DrawObjectAdvanceFrame(*m_object_motion, m_object_frame);
        }
        nnCalcMatrixPaletteMotion(m_matrix_palette.get(), m_node_status_list.get(), m_object, m_object_motion,
                                  m_object_frame, &base, stack, clip);
    } else {
        nnCalcMatrixPalette(m_matrix_palette.get(), m_node_status_list.get(), m_object, &base, stack, clip);
    }
    // Material motion is evaluated at m_frame even when not stepped, so setMaterialFrame takes
    // effect on the next update.
    if (m_material_object != nullptr) {
        if (material_motion) {
            m_frame = DrawObjectAdvanceFrame(*m_material_motion, m_frame);
        }
        nnCalcMaterialMotion(m_material_object, m_object, m_material_motion, m_frame);
    }
}

// Bakes the camera into the palette so draw can use it as it is; the clip flag also picks whether
// nodes are clipped.
void clDrawObject::update(bool object_motion, bool material_motion)
{
    NNS_MATRIX base;
    nnMultiplyMatrix(&base, &viewCamera(), &m_posture_matrix);
    updatePalette_(base, true, l_clip_flag ? 0x11 : 0, object_motion, material_motion);
}

// Leaves the camera out and keeps the node status as it was. drawAndView or drawAndShadow multiply
// a camera in later.
void clDrawObject::updateAfterView(bool object_motion, bool material_motion)
{
    updatePalette_(m_posture_matrix, false, 0, object_motion, material_motion);
}

// Computes exactly what updateAfterView does.
void clDrawObject::updateDrawShadow(bool object_motion, bool material_motion)
{
    updatePalette_(m_posture_matrix, false, 0, object_motion, material_motion);
}

void clDrawObject::drawWith_(const NNS_MATRIX* palette, emDrawMode mode, NNF_DRAWOBJ flags)
{
    if (mode & DRAW_MODE_BACKSIDE) {
        flags = (flags & ~NNF_DRAWOBJ(0x60)) | 0x40;
    }
    // The custom draw is set up before every draw, and the texture list is bound even when it is
    // null.
    if (m_custom_draw != nullptr) {
        m_custom_draw->setup();
    }
    nnSetTextureList(m_texture_list);
    // The draw calls take a non-const pointer; the cast only adapts the type.
    NNS_MATRIX* pal = const_cast<NNS_MATRIX*>(palette);
    // Only the low three bits of the mode reach the sub-object selection, always together with the
    // mesh-set matrix type.
    const NNF_SUBOBJTYPE select = (Uint32(mode) & 7) | NND_SUBOBJTYPE_MESHSET_MATRIX;
    if (m_material_object != nullptr) {
        nnDrawMaterialMotionObject(m_material_object, pal, m_node_status_list.get(), select, flags);
    } else {
        nnDrawObject(m_object, pal, m_node_status_list.get(), select, flags);
    }
}

void clDrawObject::draw(emDrawMode mode)
{
    // An object made by compileShader has no palette and is never drawn.
    if (!m_load || !m_matrix_palette) {
        return;
    }
    NNF_DRAWOBJ flags = m_object_draw_mode;
    // The double-sided flags are added only here; the view and shadow draws do not check
    // DRAW_MODE_DOUBLESIDE.
    if (mode & DRAW_MODE_DOUBLESIDE) {
        flags |= m_double_side_draw_mode;
    }
    drawWith_(m_matrix_palette.get(), mode, flags);
}

void clDrawObject::drawResult_(const NNS_MATRIX& view, bool clip, emDrawMode mode, NNF_DRAWOBJ flags)
{
    if (!m_load || !m_matrix_palette) {
        return;
    }
    // Writes view times palette into the separate result palette. m_matrix_palette therefore keeps
    // its form for further draws in the same frame. The node status is then rebuilt from the
    // result, so clipping follows this view.
    nnCalcMatrixPaletteMultiplyMatrix(m_matrix_palette_result.get(), &view, m_matrix_palette.get(),
                                      m_object->nMtxPal);
    nnSetUpNodeStatusList(m_node_status_list.get(), m_object->nNode, 0);
    nnCalcNodeStatusListMatrixPalette(m_node_status_list.get(), m_matrix_palette_result.get(), m_object,
                                      clip ? 0x11 : 0);
    drawWith_(m_matrix_palette_result.get(), mode, flags);
}

void clDrawObject::drawAndView(emDrawMode mode)
{
    drawResult_(viewCamera(), l_clip_flag, mode, m_object_draw_mode);
}

void clDrawObject::drawAndShadow(emDrawMode mode)
{
    drawResult_(viewCamera(), l_clip_flag, mode, m_object_draw_mode | m_shadow_draw_mode);
}

void clDrawObject::drawToShadowMap(emDrawMode mode, emShadowMapId id)
{
    if (!clShadowMap::isLive()) {
        return;
    }
    // Only the stage map clips, and only when the shared clip flag is on. The car map draws with
    // the car shadow-making flags and no clipping.
    const bool stage = id == SHADOW_MAP_ID_STAGE;
    drawResult_(clShadowMap::getInstance().getLightView().getCameraMatrix(), l_clip_flag && stage, mode,
                m_object_draw_mode | (stage ? m_shadow_make_mode_stage : m_shadow_make_mode_car));
}

int clDrawObject::getNodeIndex(const char* name) const
{
    // Returns -1 when no .lna companion was loaded.
    return m_node_name_list != nullptr ? nnGetNodeIndex(m_node_name_list, name) : -1;
}

int clDrawObject::getNodeSize() const
{
    return m_object != nullptr ? m_object->nNode : 0;
}

const char* clDrawObject::getNodeName(int index) const
{
    // Returns null when no .lna companion was loaded.
    return m_node_name_list != nullptr ? nnGetNodeName(m_node_name_list, index) : nullptr;
}

NNS_VECTOR* clDrawObject::getNodeTranslation(int index)
{
    return validNode_(index) ? &m_object->pNodeList[index].Translation : nullptr;
}

const NNS_VECTOR* clDrawObject::getNodeTranslation(int index) const
{
    return validNode_(index) ? &m_object->pNodeList[index].Translation : nullptr;
}

bool clDrawObject::setNodeTranslation(int index, const NNS_VECTOR& v)
{
    if (!validNode_(index)) {
        return false;
    }
    NNS_NODE& n = m_object->pNodeList[index];
    n.fType &= ~0x1u;
    n.Translation = v;
    return true;
}

bool clDrawObject::setNodeRotate(int index, const NNS_ROTATE_A32& r)
{
    if (!validNode_(index)) {
        return false;
    }
    NNS_NODE& n = m_object->pNodeList[index];
    n.fType &= ~0x2u;
    n.Rotation = r;
    return true;
}

void clDrawObject::setNodeVisibleFlag(int index, bool visible)
{
    if (!validNode_(index)) {
        return;
    }
    NNS_NODE& n = m_object->pNodeList[index];
    // Only the hidden bit changes; the other type bits stay as they are.
    n.fType = visible ? (n.fType & ~kNodeHidden) : (n.fType | kNodeHidden);
}

void clDrawObject::setNodeVisibleFlag(std::vector<NNS_NODE*>& list, bool visible)
{
    for (NNS_NODE* n : list) {
        n->fType = visible ? (n->fType & ~kNodeHidden) : (n->fType | kNodeHidden);
    }
}

void clDrawObject::setNodeChildVisibleFlag(int index, bool visible)
{
    if (!validNode_(index)) {
        return;
    }
    // Set while walking, without a list: broken objects call this for every
    // piece in every frame.
    setNodeVisibleFlag(index, visible);
    // Changes the node and its whole subtree. The starting node's own siblings are left alone,
    // because the walk begins at its first child.
    if (m_object->pNodeList[index].iChild != -1) {
        setSiblingsVisibleFlag_(m_object->pNodeList[index].iChild, visible);
    }
}

void clDrawObject::setSiblingsVisibleFlag_(int index, bool visible)
{
    // The same walk as searchNodeChildSibling.
    int guard = getNodeSize();
    // guard limits this one chain to the node count. Each nested chain gets its own guard from its
    // recursive call.
    for (int i = index; validNode_(i) && guard-- > 0; i = m_object->pNodeList[i].iSibling) {
        setNodeVisibleFlag(i, visible);
        if (m_object->pNodeList[i].iChild != -1) {
            setSiblingsVisibleFlag_(m_object->pNodeList[i].iChild, visible);
        }
    }
}

void clDrawObject::searchNodeChild(std::vector<NNS_NODE*>& list, int index)
{
    if (!validNode_(index)) {
        return;
    }
    // Appends the node, then every descendant depth-first: each child, then that child's subtree,
    // before the next sibling.
    list.push_back(&m_object->pNodeList[index]);
    if (m_object->pNodeList[index].iChild != -1) {
        searchNodeChildSibling(list, m_object->pNodeList[index].iChild);
    }
}

void clDrawObject::searchNodeChildSibling(std::vector<NNS_NODE*>& list, int index)
{
    // The node count bounds a sibling chain that links back on itself.
    int guard = getNodeSize();
    for (int i = index; validNode_(i) && guard-- > 0; i = m_object->pNodeList[i].iSibling) {
        list.push_back(&m_object->pNodeList[i]);
        if (m_object->pNodeList[i].iChild != -1) {
            searchNodeChildSibling(list, m_object->pNodeList[i].iChild);
        }
    }
}

const NNS_MATRIX* clDrawObject::getNodeMatrix(int index) const
{
    if (!validNode_(index) || !m_matrix_palette) {
        return nullptr;
    }
    // The matrix reflects the last update: it includes the camera after update and excludes it
    // after updateAfterView.
    Sint16 m = m_object->pNodeList[index].iMatrix;
    return m >= 0 && m < m_object->nMtxPal ? &m_matrix_palette[m] : nullptr;
}

void clDrawObject::deleteCustomDraw()
{
    // The destructor never deletes the custom draw; only this call does. The pointer is cleared so
    // later draws skip the setup.
    delete m_custom_draw;
    m_custom_draw = nullptr;
}

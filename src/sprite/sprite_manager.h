#pragma once

#include <GL/gl.h>

#include <memory>

#include "base/singleton.h"
#include "sprite/sprite_entry.h"
#include "sprite/sprite_types.h"

// The sprite batcher: collects one frame's sprites as packets and draws them
// in entry order over the 3D picture in the 1280 x 768 sprite space, with no
// depth test. Consecutive packets of one texture, offset colour and blend
// mode go out together (the cells of an atlas share their sheet's texture), up to 64 quads a draw call, from one GL buffer object that
// takes the whole pass in one upload; the modulate colour rides with the
// corners. Owning thread only (GL): fibers enter
// sprites; the main thread draws.
class clSpriteManager {
public:
    class clPacket_ {
    public:
        bool isEqualStatus(const clPacket_& o) const;

        int m_file_id = 0;
        clPolygon3f m_vertex{};
        clPoint2f m_uv[4]{};
        clColor4f m_modulate_color{0, 0, 0, 0};
        clColor4f m_offset_color{0, 0, 0, 0};
        nsSprite::emBlendMode m_blend_mode = nsSprite::BLEND_MODE_NONE;
        // The GL texture the file draws from, looked up as the pass begins.
        unsigned int m_texture = 0;
    };

    class clPacketManager {
    public:
        explicit clPacketManager(int max) : m_max(max), m_packet_data(new clPacket_[max > 0 ? max : 0]) {}
        virtual ~clPacketManager() {}

        const int m_max;
        int m_use_packet = 0;
        std::unique_ptr<clPacket_[]> m_packet_data;
    };

    class clVBO {
    public:
        clVBO();
        virtual ~clVBO();
        // Uploads a whole pass (positions, then texture coordinates, then
        // colours) and points the arrays at it; the pass's batches draw ranges.
        void trans(const clPoint3f* vertex, const clPoint2f* uv, const clColor4f* color, int corners);
        // Corners first .. first + count - 1 of the last upload.
        void draw(int first, int count);
        void create_();

        GLuint m_bind_id = 0;
        const void* m_vertex = nullptr;
        const void* m_uv = nullptr;
        int m_offset = 0;
        int m_member = 0;
    };

    class clDrawBuffer {
    public:
        enum emResult {
            RESULT_BUFFER_MAX = 0,
            RESULT_NEXT = 1,
            RESULT_STATE_CHANGE = 2,
        };
        static const int MEMBER = 64;

        emResult add(const clPacket_& packet);
        // Takes the pass's next quad into the batch.
        void store(const clPacket_& packet);
        // Draws the batch; the number of draw calls made (0 or 1).
        int draw();

        const int m_member = MEMBER;
        clPacket_ m_state;
        int m_index = 0;
        // The batch's first corner in the pass's upload.
        int m_first = 0;
        clVBO m_vbo;
    };

    class clDrawBufferManager {
    public:
        // Room for the corners of max packets.
        explicit clDrawBufferManager(int max);
        virtual ~clDrawBufferManager() {}
        // The corners of every packet of a pass, as GL takes them (v turned
        // over, an atlas cell's coordinates moved into its sheet), uploaded
        // once before the pass's batches draw.
        void upload(const clPacket_* packets, int count);
        // Adds one packet, drawing the batch before it when needed.
        void draw(const clPacket_& packet);
        void flush();

        clDrawBuffer m_buffer;
        std::unique_ptr<clPoint3f[]> m_vertex;
        std::unique_ptr<clPoint2f[]> m_uv;
        std::unique_ptr<clColor4f[]> m_color;
        int m_draw_calls = 0;
        int m_quads = 0;
    };

    explicit clSpriteManager(int max);
    virtual ~clSpriteManager();
    clSpriteManager(const clSpriteManager&) = delete;
    clSpriteManager& operator=(const clSpriteManager&) = delete;

    bool begin();
    bool end();
    int draw();
    bool entry(clSpriteRootEntry& sprite);

    bool isBegin() const { return m_begin; }
    int getPacketCount() const { return m_packet_manager->m_use_packet; }
    const clPacket_& getPacket(int i) const { return m_packet_manager->m_packet_data[i]; }
    // Draw calls and quads of the last draw.
    int getDrawCalls() const { return m_draw_buffer_manager->m_draw_calls; }
    int getDrawQuads() const { return m_draw_buffer_manager->m_quads; }

    // Told every pass's packets as they go to GL, from every batcher: a
    // record of what each frame shows, for the checks of the pictures.
    // Null (the default) for none.
    using DrawLog = void (*)(const clPacket_* hpackets, int hcount);
    static void setDrawLog(DrawLog hlog) { sm_draw_log = hlog; }

private:
    int draw_();

    std::unique_ptr<clPacketManager> m_packet_manager;
    std::unique_ptr<clDrawBufferManager> m_draw_buffer_manager;
    bool m_begin = false;
    static DrawLog sm_draw_log;
};

namespace nsSpriteManager {

// The GL state of the sprite pass, shared by every batcher.
class clSpriteEnvironmentManager : public teSingletonRef<clSpriteEnvironmentManager> {
public:
    enum emSpriteShaderType {
        SPRITE_SHADER_TYPE_NONE = -1,
        SPRITE_SHADER_TYPE_DIRECT_COLOR = 0,
        SPRITE_SHADER_TYPE_DIRECT_COLOR_NEG = 1,
    };
    clSpriteEnvironmentManager();
    ~clSpriteEnvironmentManager() override;
    static clSpriteEnvironmentManager& get() { return *sm_instance; }

    emSpriteShaderType m_type = SPRITE_SHADER_TYPE_NONE;
    clColor4f m_modulate{0, 0, 0, 0};
    clColor4f m_offset{0, 0, 0, 0};
    int m_file_id = -1;
    unsigned int m_texture = 0;  // the GL texture bound; 0 none
    nsSprite::emBlendMode m_blend_mode = nsSprite::BLEND_MODE_TERMINAL;
    bool m_depth_func = false;
    bool m_depth_write = false;
    bool m_first_depth_setting = true;
};

}  // namespace nsSpriteManager

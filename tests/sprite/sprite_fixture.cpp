/*
 * Builds the shared ground for the sprite tests: one graphics window kept for the whole program, a
 * fresh texture table for each test, and image-manager tables bound either to DDS files written
 * into the test's temporary folder or to the copied demo sprite set. SetUp runs before the bind
 * helpers, and TearDown undoes each of them in turn: the image manager, the texture table, the
 * language state, the working folder and any pending GL errors.
 */
#include "sprite_fixture.h"

#include <GL/gl.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "datawriter/dds_writer.h"
#include "datawriter/demo_tree.h"
#include "kernel/graphics.h"
#include "sprite/mmtexctrl.h"
#include "sprite/sprite_data.h"

namespace spritetest {

namespace {
// Made together with the graphics frame and kept with it, since the frame is never closed.
testsupport::FakeClock* l_clock = nullptr;
}

std::string baseName(const char* path)
{
    std::string s = path;
    size_t slash = s.rfind('/');
    return slash == std::string::npos ? s : s.substr(slash + 1);
}

// Stored row y takes colour y * n / h of the n colours given, so 16 rows of 4 colours give rows
// 0-3 the first colour and rows 12-15 the last; argb must not be empty.
std::vector<uint8_t> bandDds(int w, int h, const std::vector<uint32_t>& argb)
{
    std::vector<uint8_t> px;
    for (int y = 0; y < h; ++y) {
        uint32_t c = argb[size_t(y) * argb.size() / size_t(h)];
        for (int x = 0; x < w; ++x) {
            for (int i = 0; i < 4; ++i) {
                px.push_back(uint8_t(c >> (8 * i)));  // B, G, R, A
            }
        }
    }
    return demodata::writeDds(uint32_t(w), uint32_t(h),
                              demodata::ddsMasks(32, 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF), {px});
}

std::vector<uint8_t> solidDds(int w, int h, uint32_t argb)
{
    return bandDds(w, h, {argb});
}

void SpriteGl::SetUp()
{
    // One graphics frame for the whole test program: Mesa keeps memory of a
    // context that has drawn textures past the context's end, so none is
    // ever closed here.
    if (!clGraphics::isLive()) {
        ASSERT_TRUE(testsupport::keepDisplayServer()) << "needs an X display (scripts/with-display)";
        l_clock = new testsupport::FakeClock();
        testing::internal::CaptureStderr();  // the screen-mode message
        bool made = clGraphics::create(clGraphicParam(1280, 768, 60, true), *l_clock);
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(made);
    }
    SpriteLanguageUnlatch();
    ASSERT_TRUE(mmCreateTextureControler());
}

void SpriteGl::TearDown()
{
    clImageResourceManager::destroy();
    mmDestoryTextureControler();
    SpriteLanguageUnlatch();
    LanguageBackup::remove();
    if (!m_old_cwd.empty()) {
        EXPECT_EQ(chdir(m_old_cwd.c_str()), 0);
    }
    // glGetError hands back one flag per call, so it is drained until empty to keep this test's
    // errors from being charged to the next.
    while (glGetError() != GL_NO_ERROR) {
    }
}

std::string SpriteGl::write(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::string path = m_dir / name;
    std::string error;
    EXPECT_TRUE(demodata::writeFile(path, bytes, &error)) << error;
    return path;
}

void SpriteGl::bindFiles(const std::vector<File>& files)
{
    clImageResourceManager::destroy();
    m_names.clear();
    m_rows.clear();
    m_names.reserve(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        // Files are named after their row, so img2.dds is row 2. The rows hold pointers to the
        // strings in m_names, which stay in place until the next bind clears them.
        m_names.push_back(write("img" + std::to_string(i + 2) + ".dds", files[i].bytes));
    }
    m_rows.push_back({"", false, 0, 0, nsImage::SCENE_ID_NONE});
    m_rows.push_back({"", false, 0, 0, nsImage::SCENE_ID_NONE});
    for (size_t i = 0; i < files.size(); ++i) {
        m_rows.push_back({m_names[i].c_str(), files[i].alpha, files[i].w, files[i].h, nsImage::SCENE_ID_NONE});
    }
    ASSERT_NE(clImageResourceManager::create(m_rows.data(), int(m_rows.size())), nullptr);
}

void SpriteGl::useDemoSet(int language)
{
    // Copied from the build's demo tree: the sanitized writer takes many
    // seconds, a copy a few milliseconds.
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoSpriteSet(m_dir.path(), &error)) << error;
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The old folder is saved before chdir so TearDown can return to it, and the language is
    // installed before the manager is created over the catalogue.
    m_old_cwd = cwd;
    ASSERT_EQ(chdir(m_dir.path().c_str()), 0);
    clImageResourceManager::destroy();
    LanguageBackup::install(language);
    ASSERT_NE(clImageResourceManager::create(ImageListGet(), ImageListMemberGet()), nullptr);
}

uint32_t SpriteGl::probe(int x, int y)
{
    // GL counts rows from the bottom, so sprite y 0 is row 767.
    return testsupport::GlWindow::readPixel(x, 767 - y);
}

void SpriteGl::clear(float r, float g, float b, float a)
{
    glViewport(0, 0, 1280, 768);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace spritetest

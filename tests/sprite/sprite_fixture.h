#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/app_system.h"
#include "kelmor/records/game_backup.h"
#include "sprite/image_resource_manager.h"
#include "support/gl_window.h"
#include "support/picture.h"
#include "support/test_support.h"

namespace spritetest {

// A backup image holding only the language setting, installed as the
// process's one; removed again by remove().
class LanguageBackup : public clBackup {
public:
    static LanguageBackup* install(int language)
    {
        remove();
        LanguageBackup* b = new LanguageBackup();
        b->m_data.m_game_io.m_language_mode = language;
        clBackup::sm_instance = b;
        return b;
    }
    static void remove() { clBackup::destroy(); }
};

std::string baseName(const char* path);

// A DDS of one colour (0xAARRGGBB), 32-bit, uncompressed.
std::vector<uint8_t> solidDds(int w, int h, uint32_t argb);
// A DDS whose stored rows run through the colours given, in equal bands,
// first stored row first.
std::vector<uint8_t> bandDds(int w, int h, const std::vector<uint32_t>& argb);

// The graphics frame's 1280 x 768 window held for the whole test program, an empty texture
// table for each test, and an image manager bound to files of the test's
// own folder (rows 2 and up, in the order given).
class SpriteGl : public ::testing::Test {
protected:
    struct File {
        std::vector<uint8_t> bytes;
        float w, h;
        bool alpha;
    };

    void SetUp() override;
    void TearDown() override;

    // Writes the files and binds a new image manager to them; row 2 is the
    // first.
    void bindFiles(const std::vector<File>& files);
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes);
    // Our demo sprite set in the test's folder, which becomes the working
    // folder until the test ends, with the image manager bound to the
    // catalogue of the language given.
    void useDemoSet(int language);

    // RGBA of a pixel of the back buffer at a point of the 1280 x 768 sprite space.
    static uint32_t probe(int x, int y);
    static void clear(float r, float g, float b, float a);

    testsupport::TempDir m_dir;
    std::string m_old_cwd;
    std::vector<std::string> m_names;
    std::vector<clImageResourceManager::stFileData> m_rows;
};

using testsupport::Picture;
using testsupport::readBackBuffer;
using testsupport::readPng;
using testsupport::writePng;

// The channel c (0 red .. 3 alpha) of a probed pixel.
inline int channel(uint32_t rgba, int c)
{
    return int((rgba >> (24 - 8 * c)) & 0xFF);
}

}  // namespace spritetest

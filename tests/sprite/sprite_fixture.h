#pragma once

#include <string>

#include "kernel/app_system.h"
#include "kernel/backup.h"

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

// The path of a file name with a region id's folder: ImageList row names are
// relative to the data folder the program runs in.
std::string baseName(const char* path);

}  // namespace spritetest

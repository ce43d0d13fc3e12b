#pragma once

#include <string>

// Absolute system paths ("/dev/tts/0", "/tmp/orvaboot/test", "/var/tmp/...")
// are opened under a root folder so that tests and development runs work
// unprivileged in a folder of their own. The root is $KELMOR_ROOT, "/" when
// unset, or what SetRootPath chose last.
std::string RootPath(const std::string& system_path);

// Chooses the root folder; an empty string goes back to $KELMOR_ROOT.
void SetRootPath(const std::string& root);

#pragma once

// Leaves an empty marker file (mode 0666) at a system path under the path
// root, making its folders. An existing regular file counts as made; a link
// or anything else at the path is refused. Failures are logged: a marker the
// test menus miss must not stop the cabinet. True when the file is there.
bool WakeupMarkerCreate(const char* hsystem_path);

#pragma once

#include "script/sq_api.h"

// Runs a car script and copies its keys into a parameter record. A missing
// script, a missing function or a missing key leaves that field as it was.
template <class T>
class clTransCarData {
public:
    clTransCarData(const char* hfile, T* hdata);
};

// Opens a VM (stack 1024) and runs hfile, or its precompiled twin, with the
// root table as 'this'. *hok tells whether the file ran; a missing file or an
// error is reported once. Null when there is no such file; otherwise the
// caller closes the VM.
HSQUIRRELVM sqRunScript(const char* hfile, bool* hok);

// Reads the root-table slot hkey of the VM into *hret when it holds a number.
// Otherwise *hret keeps its value and the key is reported once per run of the
// program, naming hfile. Returns whether the slot was read.
bool sqReadFloat(HSQUIRRELVM v, const char* hfile, const char* hkey, float* hret);

// Reports once per key that hfile lacks it.
void sqReportMissing(const char* hfile, const char* hkey);

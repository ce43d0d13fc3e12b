#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "datawriter/car_tune.h"
#include "datawriter/drive_models.h"
#include "datawriter/race_scripts.h"

// A fresh folder under /tmp holding the demo race, tuning and drive scripts a
// race needs; "" with the benchmark skipped for the reason.
inline std::string raceScriptFolder(benchmark::State& hstate)
{
    char dir[] = "/tmp/kelmor-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        hstate.SkipWithError("no temporary folder");
        return "";
    }
    std::string error;
    if (!demodata::writeRaceScripts(dir, &error) || !demodata::writeCarTuneScripts(dir, &error) ||
        !demodata::writeDriveModels(dir, &error)) {
        hstate.SkipWithError(error.c_str());
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        return "";
    }
    return dir;
}

/*
 * Loads car tuning from Squirrel scripts. sqRunScript opens a VM and runs the script or its
 * precompiled twin. The clTransCarData specialization for _st_car_status_ then reads root-table
 * numbers into the record through sqReadFloat and fills the engine speed curve through SpeedGet
 * calls. Each read puts the VM stack back where it was, so reads can follow one another in any
 * order on one VM. Every problem goes to stderr through reportOnce, which prints each distinct
 * message only the first time it occurs in the process.
 */
#include "carcore/s_util.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "carcore/car_param_def.h"

namespace {

// The set keys on the whole message text, so the same key missing from two files is reported
// twice, while a repeat for the same file and key stays silent; the mutex lets loads on several
// threads share the set.
void reportOnce(const std::string& hmessage)
{
    static std::mutex lock;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> hold(lock);
    if (reported.insert(hmessage).second) {
        std::fprintf(stderr, "%s\n", hmessage.c_str());
    }
}

}  // namespace

void sqReportMissing(const char* hfile, const char* hkey)
{
    reportOnce(std::string(hfile) + ": no number in \"" + hkey + "\", keeping the built-in value");
}

bool sqReadFloat(HSQUIRRELVM v, const char* hfile, const char* hkey, float* hret)
{
    // Saving the top and restoring it with sq_settop pops the root table and the fetched value
    // together, whether the read succeeded or failed.
    SQInteger top = sq_gettop(v);
    sq_pushroottable(v);
    sq_pushstring(v, hkey, -1);
    SQFloat f = 0.0f;
    bool ok = SQ_SUCCEEDED(sq_get(v, -2)) && SQ_SUCCEEDED(sq_getfloat(v, -1, &f));
    sq_settop(v, top);
    if (ok) {
        *hret = f;
    } else {
        sqReportMissing(hfile, hkey);
    }
    return ok;
}

namespace {

// Calls SpeedGet(hindex) and reads its return value as a float.
bool callSpeedGet(HSQUIRRELVM v, int hindex, float* hret)
{
    SQInteger top = sq_gettop(v);
    sq_pushroottable(v);
    sq_pushstring(v, "SpeedGet", -1);
    bool ok = SQ_SUCCEEDED(sq_get(v, -2));
    if (ok) {
        sq_pushroottable(v);
        sq_pushinteger(v, hindex);
        SQFloat f = 0.0f;
        // Two arguments are passed, the root table as this and the index; the return value is
        // pushed and read from the top, and the later sq_settop drops it together with the
        // closure.
        ok = SQ_SUCCEEDED(sq_call(v, 2, SQTrue, SQTrue)) && SQ_SUCCEEDED(sq_getfloat(v, -1, &f));
        if (ok) {
            *hret = f;
        }
    }
    sq_settop(v, top);
    return ok;
}

// Fills curve points 1 to 6 from SpeedGet(0..5). The curve is looked up both
// ways, so values that do not rise strictly are refused as a whole.
void readSpeedCurve(HSQUIRRELVM v, const char* hfile, stEngine1* hengine)
{
    // The local array caps the curve at seven points. With m_member of 7, points 0 to 6 exist and
    // SpeedGet(0..5) fills points 1 to 6, while point 0 keeps its built-in value as the base of
    // the rise check.
    const int n = std::min(hengine->m_member, 7);
    float values[7];
    for (int i = 0; i < n; ++i) {
        values[i] = hengine->m_list[i].value;
    }
    for (int i = 0; i + 1 < n; ++i) {
        // A failed call leaves that point at its built-in value, so the other points can still be
        // applied if the whole curve still rises.
        if (!callSpeedGet(v, i, &values[i + 1])) {
            sqReportMissing(hfile, "SpeedGet");
        }
    }
    for (int i = 1; i < n; ++i) {
        // The negated comparison also refuses NaN; for example 0, 10, 10 fails at the second step
        // and nothing is written.
        if (!(values[i] > values[i - 1])) {
            reportOnce(std::string(hfile) + ": SpeedGet values do not rise, keeping the built-in curve");
            return;
        }
    }
    for (int i = 1; i < n; ++i) {
        hengine->m_list[i].value = values[i];
    }
}

}  // namespace

HSQUIRRELVM sqRunScript(const char* hfile, bool* hok)
{
    *hok = false;
    // The precompiled twin (last letter 'c') runs in place of the source.
    std::string name = hfile;
    std::string twin = name;
    struct stat st;
    if (!twin.empty()) {
        // For example "car.nut" becomes "car.nuc"; an empty name skips the twin test.
        twin.back() = 'c';
        if (stat(twin.c_str(), &st) == 0) {
            name = twin;
        }
    }
    if (stat(name.c_str(), &st) != 0) {
        reportOnce(name + ": missing, keeping the built-in values");
        return nullptr;
    }
    // A failing sq_open returns null without a report, so the caller sees the same result as for a
    // missing file.
    HSQUIRRELVM v = sq_open(1024);
    if (v == nullptr) {
        return nullptr;
    }
    sq_pushroottable(v);
    if (SQ_FAILED(sqstd_dofile(v, name.c_str(), SQFalse, SQFalse))) {
        reportOnce(name + ": " + sq_getlasterrormessage(v));
    } else {
        *hok = true;
    }
    return v;
}

template <>
clTransCarData<_st_car_status_>::clTransCarData(const char* hfile, _st_car_status_* hdata)
{
    bool ok = false;
    HSQUIRRELVM v = sqRunScript(hfile, &ok);
    if (v == nullptr) {
        return;
    }
    // What a failing script set before its error still counts.
    stEngine1* engine = hdata->m_engine_status;
    // The speed curve and RESIST_RPM go into the engine record, so they are read only when that
    // record and its point list exist.
    if (engine != nullptr && engine->m_list != nullptr) {
        readSpeedCurve(v, hfile, engine);
        sqReadFloat(v, hfile, "RESIST_RPM", &engine->m_resist_force);
    }
    sqReadFloat(v, hfile, "FRONT_FORCE_MUE", &hdata->m_front_force_mue);
    sqReadFloat(v, hfile, "MUE_MAX", &hdata->m_mue);
    sqReadFloat(v, hfile, "MUE_MIN", &hdata->m_min_grip);
    sqReadFloat(v, hfile, "SIDE_FORCE", &hdata->m_side_force_resist);
    sqReadFloat(v, hfile, "W", &hdata->m_w);
    sqReadFloat(v, hfile, "SKID_LIMIT", &hdata->m_skid_limit);
    sqReadFloat(v, hfile, "W_K", &hdata->m_kk);
    sqReadFloat(v, hfile, "INVERSE_FORCE_MUE", &hdata->m_inverse_force_mue);
    sqReadFloat(v, hfile, "G_CENTER", &hdata->m_g_center);
    sqReadFloat(v, hfile, "G_LIMIT", &hdata->m_g_limit);
    sqReadFloat(v, hfile, "G_SCALE", &hdata->m_g_scale);
    sqReadFloat(v, hfile, "STEER_SCALE", &hdata->m_steer_per);
    sqReadFloat(v, hfile, "VELOCITY", &hdata->m_velocity);
    sqReadFloat(v, hfile, "SLOPE_VELOCITY", &hdata->m_slope_velocity);
    sqReadFloat(v, hfile, "GRAVITY", &hdata->m_gravity[0]);
    sqReadFloat(v, hfile, "GRAVITY_JUMP", &hdata->m_gravity[1]);
    sqReadFloat(v, hfile, "GRAVITY_RESIST_A", &hdata->m_air_resistance);
    sqReadFloat(v, hfile, "GRAVITY_RESIST_MA", &hdata->m_mair_resistance);

    sq_close(v);
}

// The kit's output: blocks of mixed sound handed to OpenAL Soft (a device, or
// the loopback device a test renders), or dropped when there is no device so
// that voices and streams still advance.
//
// A device is fed by a thread of the output's own, so a long frame never lets
// it run dry. Its four speaker feeds go to OpenAL as a four-channel source
// that OpenAL places at the speakers' angles (front 45 degrees either side,
// rear 135 degrees) on whatever speakers the device has: on a stereo device a
// sound behind is heard on both sides at nearly its front level, left and
// right still apart. The loopback device renders the four feeds unchanged.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "standin/audio/audio_kit.h"
#include "standin/audio/criau.h"
#include "standin/audio/kit_internal.h"

namespace {

const int kSlots = CRIAU_EFFECT_SLOT_NUM;
// Blocks queued ahead on a real device: deep enough that a feeder held off
// the processor for a while on a busy machine still finds sound queued.
const int kDeviceDepth = 5;
const int kBuffersPerSource = 8;
// How often the feeding thread looks at the device's queue: well inside one block.
const auto kFeedPeriod = std::chrono::milliseconds(2);
// The mix never passes this peak (-1 dBFS), leaving room for the effect sends.
const float kCeiling = 0.891f;
// Gain recovery of the limiter per block: about 10 dB a second.
const float kRelease = 1.02f;

// Threads: the feeder touches the output only while it holds the kit's lock,
// which every call of the kit takes too; l_feeding is its stop flag, and the
// thread itself belongs to whoever opens and closes the output.
struct Output {
    int users = 0;
    int mode = -1;
    emAuKitOutput chosen = AUKIT_OUTPUT_DEVICE;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool efx = false;
    ALuint dry = 0;
    ALuint wet[kSlots] = {};
    ALuint slot[kSlots] = {};
    ALuint effect[kSlots] = {};
    int effect_type[kSlots] = {CRIAU_EFFECT_NON, CRIAU_EFFECT_NON, CRIAU_EFFECT_NON, CRIAU_EFFECT_NON};
    ALuint mute = 0;  // filter that silences the wet sources' direct path
    std::vector<ALuint> free_dry;
    std::vector<ALuint> free_wet[kSlots];
    std::vector<ALuint> all_buffers;
    std::vector<float> dry_block;
    std::vector<float> wet_block[kSlots];
    float limit_gain = 1.0f;
    std::thread feeder;
};

Output l_out;
std::atomic<bool> l_feeding{false};
AuKitTraceSink l_trace = nullptr;
void* l_trace_user = nullptr;

void clearAlError()
{
    while (alGetError() != AL_NO_ERROR) {
    }
}

// OpenAL names its ALSA default even on a machine without a sound card, and
// opening it then fills the log with ALSA's complaints: look first.
bool alsaHasPlayback()
{
    DIR* d = opendir("/dev/snd");
    if (d == nullptr) {
        return false;
    }
    bool found = false;
    while (dirent* e = readdir(d)) {
        const size_t n = std::strlen(e->d_name);
        found = found || (std::strncmp(e->d_name, "pcmC", 4) == 0 && n > 0 && e->d_name[n - 1] == 'p');
    }
    closedir(d);
    return found;
}

bool openContext(bool loopback)
{
    if (loopback) {
        l_out.device = alcLoopbackOpenDeviceSOFT(nullptr);
        if (l_out.device == nullptr ||
            !alcIsRenderFormatSupportedSOFT(l_out.device, AUKIT_RATE, ALC_QUAD_SOFT, ALC_FLOAT_SOFT)) {
            aukit::report("the loopback device cannot render four float channels");
            return false;
        }
    } else {
        const char* name = alcGetString(nullptr, ALC_DEFAULT_ALL_DEVICES_SPECIFIER);
        if (name == nullptr || (std::strncmp(name, "ALSA", 4) == 0 && !alsaHasPlayback())) {
            return false;
        }
        l_out.device = alcOpenDevice(nullptr);
        if (l_out.device == nullptr) {
            return false;
        }
        // OpenAL's null backend plays to nowhere in real time: we keep time ourselves.
        name = alcGetString(l_out.device, ALC_DEVICE_SPECIFIER);
        if (name != nullptr && std::strcmp(name, "No Output") == 0) {
            return false;
        }
    }
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_QUAD_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                            ALC_FREQUENCY, AUKIT_RATE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE,
                            ALC_MAX_AUXILIARY_SENDS, 1, 0};
    const ALCint device_attrs[] = {ALC_FREQUENCY, AUKIT_RATE, ALC_MAX_AUXILIARY_SENDS, 1, 0};
    l_out.context = alcCreateContext(l_out.device, loopback ? attrs : device_attrs);
    if (l_out.context == nullptr || !alcMakeContextCurrent(l_out.context)) {
        aukit::report("cannot create an OpenAL context");
        return false;
    }
    clearAlError();
    if (!alIsExtensionPresent("AL_EXT_MCFORMATS") || !alIsExtensionPresent("AL_EXT_FLOAT32") ||
        !alIsExtensionPresent("AL_SOFT_direct_channels")) {
        aukit::report("OpenAL lacks four-channel float buffers");
        return false;
    }
    alGenSources(1, &l_out.dry);
    alSourcei(l_out.dry, AL_DIRECT_CHANNELS_SOFT, loopback ? AL_TRUE : AL_FALSE);
    alSourcei(l_out.dry, AL_SOURCE_RELATIVE, AL_TRUE);
    std::vector<ALuint> buffers(kBuffersPerSource);
    alGenBuffers(kBuffersPerSource, buffers.data());
    l_out.free_dry = buffers;
    l_out.all_buffers = buffers;

    l_out.efx = alcIsExtensionPresent(l_out.device, "ALC_EXT_EFX");
    if (l_out.efx) {
        alGenFilters(1, &l_out.mute);
        alFilteri(l_out.mute, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
        alFilterf(l_out.mute, AL_LOWPASS_GAIN, 0.0f);
        alGenAuxiliaryEffectSlots(kSlots, l_out.slot);
        alGenEffects(kSlots, l_out.effect);
        alGenSources(kSlots, l_out.wet);
        for (int k = 0; k < kSlots; ++k) {
            alSourcei(l_out.wet[k], AL_SOURCE_RELATIVE, AL_TRUE);
            alSourcei(l_out.wet[k], AL_DIRECT_FILTER, static_cast<ALint>(l_out.mute));
            alSource3i(l_out.wet[k], AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(l_out.slot[k]), 0, AL_FILTER_NULL);
            alGenBuffers(kBuffersPerSource, buffers.data());
            l_out.free_wet[k] = buffers;
            l_out.all_buffers.insert(l_out.all_buffers.end(), buffers.begin(), buffers.end());
        }
    } else {
        aukit::report("OpenAL has no effects: sends to effect slots are dropped");
    }
    if (alGetError() != AL_NO_ERROR) {
        aukit::report("OpenAL refused the kit's sources or buffers");
        return false;
    }
    return true;
}

void stopFeeder();

void closeContext()
{
    stopFeeder();
    if (l_out.context != nullptr) {
        alSourceStop(l_out.dry);
        alSourcei(l_out.dry, AL_BUFFER, 0);
        alDeleteSources(1, &l_out.dry);
        if (l_out.efx) {
            for (int k = 0; k < kSlots; ++k) {
                alSourceStop(l_out.wet[k]);
                alSourcei(l_out.wet[k], AL_BUFFER, 0);
            }
            alDeleteSources(kSlots, l_out.wet);
            alDeleteAuxiliaryEffectSlots(kSlots, l_out.slot);
            alDeleteEffects(kSlots, l_out.effect);
            alDeleteFilters(1, &l_out.mute);
        }
        alDeleteBuffers(static_cast<ALsizei>(l_out.all_buffers.size()), l_out.all_buffers.data());
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(l_out.context);
    }
    if (l_out.device != nullptr) {
        alcCloseDevice(l_out.device);
    }
    const emAuKitOutput chosen = l_out.chosen;
    const int users = l_out.users;
    const int mode = l_out.mode;
    l_out = Output();
    l_out.chosen = chosen;
    l_out.users = users;
    l_out.mode = mode;
}

void reclaim(ALuint source, std::vector<ALuint>* pool)
{
    ALint done = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &done);
    while (done-- > 0) {
        ALuint b = 0;
        alSourceUnqueueBuffers(source, 1, &b);
        pool->push_back(b);
    }
}

void queue(ALuint source, std::vector<ALuint>* pool, ALenum format, const float* data, int floats)
{
    if (pool->empty()) {
        return;
    }
    const ALuint b = pool->back();
    pool->pop_back();
    alBufferData(b, format, data, static_cast<ALsizei>(floats * sizeof(float)), AUKIT_RATE);
    alSourceQueueBuffers(source, 1, &b);
}

int queuedBlocks()
{
    ALint queued = 0;
    alGetSourcei(l_out.dry, AL_BUFFERS_QUEUED, &queued);
    return queued;
}

// Stacked sounds must not clip: one gain for the whole block keeps its peak
// under the ceiling, and recovers slowly once the stack is gone.
void limit(float* const* wet, int n)
{
    float peak = 0.0f;
    for (float v : l_out.dry_block) {
        peak = std::max(peak, std::fabs(v));
    }
    float g = std::min(1.0f, l_out.limit_gain * kRelease);
    if (peak * g > kCeiling) {
        g = kCeiling / peak;
    }
    l_out.limit_gain = g;
    if (g >= 1.0f) {
        return;
    }
    for (float& v : l_out.dry_block) {
        v *= g;
    }
    for (int k = 0; k < kSlots; ++k) {
        for (int j = 0; j < n; ++j) {
            wet[k][j] *= g;
        }
    }
}

// Mixes one block and, with a context, queues it on every source.
void mixBlock()
{
    const int n = AUKIT_FRAME_SAMPLES;
    l_out.dry_block.assign(size_t(n) * AUKIT_CHANNELS, 0.0f);
    float* wet[kSlots];
    for (int k = 0; k < kSlots; ++k) {
        l_out.wet_block[k].assign(size_t(n), 0.0f);
        wet[k] = l_out.wet_block[k].data();
    }
    aukit::mixVoices(l_out.dry_block.data(), wet, n);
    aukit::mixStreams(l_out.dry_block.data(), n);
    limit(wet, n);
    if (l_out.context == nullptr) {
        return;
    }
    queue(l_out.dry, &l_out.free_dry, AL_FORMAT_QUAD32, l_out.dry_block.data(), n * AUKIT_CHANNELS);
    if (l_out.efx) {
        for (int k = 0; k < kSlots; ++k) {
            queue(l_out.wet[k], &l_out.free_wet[k], AL_FORMAT_MONO_FLOAT32, wet[k], n);
        }
    }
}

// Queues one block, or (for a device, which keeps its own time) as many as
// keep it a few blocks ahead; then (re)starts the sources together, so the
// wet sound stays in step with the dry.
void feed(bool to_depth)
{
    reclaim(l_out.dry, &l_out.free_dry);
    for (int k = 0; l_out.efx && k < kSlots; ++k) {
        reclaim(l_out.wet[k], &l_out.free_wet[k]);
    }
    const int blocks = to_depth ? kDeviceDepth - queuedBlocks() : 1;
    for (int i = 0; i < blocks; ++i) {
        mixBlock();
    }
    ALint state = 0;
    alGetSourcei(l_out.dry, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) {
        ALuint all[1 + kSlots] = {l_out.dry};
        int count = 1;
        for (int k = 0; l_out.efx && k < kSlots; ++k) {
            all[count++] = l_out.wet[k];
        }
        alSourcePlayv(count, all);
    }
}

// The device's own feeder. It only tries the kit's lock, so whoever holds it
// can stop and join the feeder.
void feederLoop()
{
    while (l_feeding.load()) {
        {
            std::unique_lock<std::recursive_mutex> lock(aukit::kitMutex(), std::try_to_lock);
            if (lock.owns_lock() && l_out.context != nullptr) {
                feed(true);
            }
        }
        std::this_thread::sleep_for(kFeedPeriod);
    }
}

void stopFeeder()
{
    if (l_out.feeder.joinable()) {
        l_feeding.store(false);
        l_out.feeder.join();
    }
}

float mbToGain(float mb)
{
    return std::pow(10.0f, mb / 2000.0f);
}

float clampf(float v, float lo, float hi)
{
    return std::isfinite(v) ? (v < lo ? lo : (v > hi ? hi : v)) : lo;
}

ALenum alEffectType(int type)
{
    switch (type) {
    case CRIAU_REVERB: return AL_EFFECT_EAXREVERB;
    case CRIAU_AGC_COMPRESSOR: return AL_EFFECT_COMPRESSOR;
    case CRIAU_AUTOWAH: return AL_EFFECT_AUTOWAH;
    case CRIAU_CHORUS: return AL_EFFECT_CHORUS;
    case CRIAU_DISTORTION: return AL_EFFECT_DISTORTION;
    case CRIAU_ECHO: return AL_EFFECT_ECHO;
    case CRIAU_EQUALIZER: return AL_EFFECT_EQUALIZER;
    case CRIAU_FLANGER: return AL_EFFECT_FLANGER;
    case CRIAU_FREQUENCY_SHIFTER: return AL_EFFECT_FREQUENCY_SHIFTER;
    case CRIAU_VOCAL_MORPHER: return AL_EFFECT_VOCAL_MORPHER;
    case CRIAU_PITCH_SHIFTER: return AL_EFFECT_PITCH_SHIFTER;
    case CRIAU_RING_MODULATOR: return AL_EFFECT_RING_MODULATOR;
    default: return AL_EFFECT_NULL;
    }
}

}  // namespace

void auKitSetOutput(emAuKitOutput output)
{
    l_out.chosen = output;
}

int auKitGetOutput()
{
    return l_out.mode;
}

bool auKitRenderLoopback(float* out, int n)
{
    if (l_out.mode != AUKIT_OUTPUT_LOOPBACK || l_out.device == nullptr) {
        return false;
    }
    alcRenderSamplesSOFT(l_out.device, out, n);
    return true;
}

void auKitSetTrace(AuKitTraceSink sink, void* user)
{
    aukit::KitLock lock;  // the device's feeder may be tracing
    l_trace = sink;
    l_trace_user = user;
}

namespace aukit {

std::recursive_mutex& kitMutex()
{
    static std::recursive_mutex m;
    return m;
}

bool tracing()
{
    return l_trace != nullptr;
}

void trace(const char* fmt, ...)
{
    if (l_trace == nullptr) {
        return;
    }
    char line[256];
    std::va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    l_trace(line, l_trace_user);
}

void report(const char* fmt, ...)
{
    std::va_list ap;
    va_start(ap, fmt);
    std::fprintf(stderr, "audio kit: ");
    std::vfprintf(stderr, fmt, ap);
    std::fprintf(stderr, "\n");
    va_end(ap);
}

void outputOpen()
{
    if (l_out.users++ > 0) {
        return;
    }
    l_out.mode = AUKIT_OUTPUT_SILENT;
    if (l_out.chosen != AUKIT_OUTPUT_SILENT) {
        const bool loopback = l_out.chosen == AUKIT_OUTPUT_LOOPBACK;
        if (openContext(loopback)) {
            l_out.mode = l_out.chosen;
        } else {
            closeContext();
            l_out.mode = AUKIT_OUTPUT_SILENT;
            report("no sound device: running silent");
        }
    }
    if (l_out.mode != AUKIT_OUTPUT_SILENT) {
        effectSet(CRIAU_EFFECT_SLOT_FIRST, CRIAU_REVERB);
    } else {
        // Silent, the first slot is still the reverb: the game's record for
        // it is taken (and dropped) without a complaint each race.
        l_out.effect_type[0] = CRIAU_REVERB;
    }
    if (l_out.mode == AUKIT_OUTPUT_DEVICE) {
        l_feeding.store(true);
        l_out.feeder = std::thread(feederLoop);
    }
}

void outputClose()
{
    if (l_out.users == 0 || --l_out.users > 0) {
        return;
    }
    closeContext();
    l_out.mode = -1;
}

void outputStep()
{
    if (l_out.users == 0) {
        return;
    }
    if (l_out.context == nullptr) {
        mixBlock();
    } else if (l_out.mode == AUKIT_OUTPUT_LOOPBACK) {
        feed(false);
    }
}

void effectSet(int slot, int type)
{
    trace("criAu_SetEffect_TALLOWMIR(%d, %d)", slot, type);
    const int k = slot - CRIAU_EFFECT_SLOT_FIRST;
    if (k < 0 || k >= kSlots) {
        report("effect slot %d refused", slot);
        return;
    }
    if (!l_out.efx) {
        l_out.effect_type[k] = type;
        return;
    }
    clearAlError();
    alEffecti(l_out.effect[k], AL_EFFECT_TYPE, alEffectType(type));
    if (alGetError() != AL_NO_ERROR) {
        report("effect %d is not available; slot %d stays silent", type, slot);
        alEffecti(l_out.effect[k], AL_EFFECT_TYPE, AL_EFFECT_NULL);
        type = CRIAU_EFFECT_NON;
    }
    l_out.effect_type[k] = type;
    alAuxiliaryEffectSloti(l_out.slot[k], AL_EFFECTSLOT_EFFECT, static_cast<ALint>(l_out.effect[k]));
}

void effectParameter(int slot, int property, const void* data, int size)
{
    trace("criAu_SetEffectParameter_TALLOWMIR(%d, %d, %d)", slot, property, size);
    const int k = slot - CRIAU_EFFECT_SLOT_FIRST;
    if (k < 0 || k >= kSlots || data == nullptr) {
        report("effect parameter for slot %d refused", slot);
        return;
    }
    if (l_out.effect_type[k] != CRIAU_REVERB || property != CRIAU_EAXREVERB_ALLPARAMETERS || size < 112) {
        report("effect parameter %d (%d bytes) does not fit slot %d", property, size, slot);
        return;
    }
    if (!l_out.efx) {
        return;
    }
    // The EAX 3.0 reverb record: 28 words in its published order.
    uint32_t w[28];
    std::memcpy(w, data, sizeof w);
    auto f = [&](int i) {
        float v;
        std::memcpy(&v, &w[i], sizeof v);
        return v;
    };
    auto l = [&](int i) { return static_cast<float>(static_cast<int32_t>(w[i])); };
    const ALuint e = l_out.effect[k];
    const float size_m = clampf(f(1), 1.0f, 100.0f);
    alEffectf(e, AL_EAXREVERB_DENSITY, clampf(size_m * size_m * size_m / 16.0f, 0.0f, 1.0f));
    alEffectf(e, AL_EAXREVERB_DIFFUSION, clampf(f(2), 0.0f, 1.0f));
    alEffectf(e, AL_EAXREVERB_GAIN, clampf(mbToGain(l(3)), 0.0f, 1.0f));
    alEffectf(e, AL_EAXREVERB_GAINHF, clampf(mbToGain(l(4)), 0.0f, 1.0f));
    alEffectf(e, AL_EAXREVERB_GAINLF, clampf(mbToGain(l(5)), 0.0f, 1.0f));
    alEffectf(e, AL_EAXREVERB_DECAY_TIME, clampf(f(6), 0.1f, 20.0f));
    alEffectf(e, AL_EAXREVERB_DECAY_HFRATIO, clampf(f(7), 0.1f, 2.0f));
    alEffectf(e, AL_EAXREVERB_DECAY_LFRATIO, clampf(f(8), 0.1f, 2.0f));
    alEffectf(e, AL_EAXREVERB_REFLECTIONS_GAIN, clampf(mbToGain(l(9)), 0.0f, 3.16f));
    alEffectf(e, AL_EAXREVERB_REFLECTIONS_DELAY, clampf(f(10), 0.0f, 0.3f));
    const float rpan[3] = {clampf(f(11), -1, 1), clampf(f(12), -1, 1), clampf(f(13), -1, 1)};
    alEffectfv(e, AL_EAXREVERB_REFLECTIONS_PAN, rpan);
    alEffectf(e, AL_EAXREVERB_LATE_REVERB_GAIN, clampf(mbToGain(l(14)), 0.0f, 10.0f));
    alEffectf(e, AL_EAXREVERB_LATE_REVERB_DELAY, clampf(f(15), 0.0f, 0.1f));
    const float lpan[3] = {clampf(f(16), -1, 1), clampf(f(17), -1, 1), clampf(f(18), -1, 1)};
    alEffectfv(e, AL_EAXREVERB_LATE_REVERB_PAN, lpan);
    alEffectf(e, AL_EAXREVERB_ECHO_TIME, clampf(f(19), 0.075f, 0.25f));
    alEffectf(e, AL_EAXREVERB_ECHO_DEPTH, clampf(f(20), 0.0f, 1.0f));
    alEffectf(e, AL_EAXREVERB_MODULATION_TIME, clampf(f(21), 0.04f, 4.0f));
    alEffectf(e, AL_EAXREVERB_MODULATION_DEPTH, clampf(f(22), 0.0f, 1.0f));
    alEffectf(e, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, clampf(mbToGain(f(23)), 0.892f, 1.0f));
    alEffectf(e, AL_EAXREVERB_HFREFERENCE, clampf(f(24), 1000.0f, 20000.0f));
    alEffectf(e, AL_EAXREVERB_LFREFERENCE, clampf(f(25), 20.0f, 1000.0f));
    alEffectf(e, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, clampf(f(26), 0.0f, 10.0f));
    alEffecti(e, AL_EAXREVERB_DECAY_HFLIMIT, (w[27] & 0x20) ? AL_TRUE : AL_FALSE);
    // A slot takes an effect's new values when the effect is attached again.
    alAuxiliaryEffectSloti(l_out.slot[k], AL_EFFECTSLOT_EFFECT, static_cast<ALint>(e));
}

void effectVolume(int slot, int volume)
{
    trace("criAu_SetEffectVolume_TALLOWMIR(%d, %d)", slot, volume);
    const int k = slot - CRIAU_EFFECT_SLOT_FIRST;
    if (k < 0 || k >= kSlots) {
        report("effect volume for slot %d refused", slot);
        return;
    }
    if (l_out.efx) {
        const float mb = static_cast<float>(volume < -10000 ? -10000 : (volume > 0 ? 0 : volume));
        alAuxiliaryEffectSlotf(l_out.slot[k], AL_EFFECTSLOT_GAIN, mbToGain(mb));
    }
}

}  // namespace aukit

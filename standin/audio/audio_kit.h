#pragma once

// What our audio kit offers its host beyond the cabinet kit's own calls: where
// the sound goes, and a way for tests to hear it.
//
// The kit mixes every voice and stream itself at 48 kHz into four speakers and
// hands the blocks to OpenAL Soft: the loopback device one block a frame, a
// real device from a thread of the kit's own that keeps it fed, its speaker
// feeds placed by OpenAL on the speakers the device has. Speaker order, also
// the order of the four levels of criAu_Calculate3DPanpot and
// criAuPly_SetDrySendLevel:
//   0 front left, 1 front right, 2 rear left, 3 rear right.
// In the listener's frame the law's cosine points right and its sine ahead.
// A voice out of 3-D output sounds at its volume, turned by its pan angle
// (0 ahead, positive to the right) through the same law. Streams play on the
// front pair. Effect-slot sends are mixed to one bus per slot, which OpenAL's
// EFX effect in that slot turns into the wet sound.

enum emAuKitOutput {
    AUKIT_OUTPUT_DEVICE = 0,    // the default OpenAL device, else silent
    AUKIT_OUTPUT_LOOPBACK = 1,  // OpenAL's loopback device, rendered by the host
    AUKIT_OUTPUT_SILENT = 2,    // no device: voices and streams still advance
};

enum { AUKIT_RATE = 48000, AUKIT_CHANNELS = 4, AUKIT_FRAME_SAMPLES = 800 };

// Chooses the output of the next criAu_Initialize (or ADX framework set-up).
void auKitSetOutput(emAuKitOutput output);
// The output in use: loopback, silent or device (none before set-up).
int auKitGetOutput();
// Loopback output: renders n sample frames of the four speakers, interleaved.
// False when the loopback device is not in use.
bool auKitRenderLoopback(float* out, int n);

// Hands every kit call that changes what sounds, as one line of text such as
// "criAuPly_SetVolume(ply3, 0.5)", to sink (null: no trace). Players and
// decoder handles are named by creation number. A stream that plays out to
// its end says so as "ADXT_STAT_PLAYEND(adxt2)", the status the kit then
// reports, in the frame whose mixing reached it.
typedef void (*AuKitTraceSink)(const char* line, void* user);
void auKitSetTrace(AuKitTraceSink sink, void* user);

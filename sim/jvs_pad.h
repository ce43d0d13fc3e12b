#pragma once

class JvsBoard;

// Development keyboard pad -> the first I/O board's switches, wheel and pedals.
// Left/Right wheel, Up accelerator, Down brake, Space start, Z view change,
// X boost, A service, S motion stop, F1 test, F2 coin; Page Up and Page Down
// the right handle's accelerator and brake.
void jvsPadFeed(JvsBoard& board);

// The keyboard pedals' raw readings.
const unsigned short PEDAL_RELEASED = 0x1000;
const unsigned short PEDAL_PRESSED = 0xEF00;

#pragma once

class JvsBoard;

// Development keyboard pad -> the first I/O board's switches, wheel and pedals.
// Left/Right wheel, Up accelerator, Down brake, Space start, Z view change,
// X boost, A service, S motion stop, F1 test, F2 coin.
void jvsPadFeed(JvsBoard& board);

// The keyboard pedals' raw readings.
const unsigned short PEDAL_RELEASED = 0x0200;
const unsigned short PEDAL_PRESSED = 0xFD00;

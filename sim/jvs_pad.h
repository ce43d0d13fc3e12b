#pragma once

class JvsBoard;

// Development keyboard pad -> the first I/O board's switches, wheel and pedals.
// Left/Right wheel, Up accelerator, Down brake, Space start, Z view change,
// X boost, A service, S motion stop, F1 test, F2 coin.
void jvsPadFeed(JvsBoard& board);

#pragma once

// The hardware monitor: this program reads none of its sensors.
int amHmInit();
void amHmExit();

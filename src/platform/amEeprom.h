#pragma once

#include "platform/am_type.h"

// The motherboard's serial EEPROM (two address bytes, 16-byte pages) at I2C
// address 0x57 of adapter "/dev/i2c/0". Its read and write are the EEPROM
// device of the backup records.
int amEepromInit();
void amEepromExit();
int amEepromRead(Uint32 address, void* buffer, Uint32 length);
int amEepromWrite(const void* buffer, Uint32 address, Uint32 length);

extern int amEepromDebugLevel;

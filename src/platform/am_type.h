#pragma once

#include <cstdint>

// Integer types of the arcade platform library.
typedef uint8_t Uint8;
typedef int8_t Sint8;
typedef uint16_t Uint16;
typedef int16_t Sint16;
typedef uint32_t Uint32;
typedef int32_t Sint32;
typedef int Int;
typedef float Float;
typedef int32_t Bool;

/* Emscripten's OpenAL has no alext.h. The desktop audio backend only needs the loopback
 * extension's names to compile; the browser reports no ALC_SOFT_loopback, so they are
 * never used. */
#pragma once
#include <AL/al.h>
#include <AL/alc.h>

#ifndef ALC_SOFT_loopback
#define ALC_SOFT_loopback 1
#define ALC_FORMAT_CHANNELS_SOFT 0x1990
#define ALC_FORMAT_TYPE_SOFT 0x1991
#define ALC_STEREO_SOFT 0x1501
#define ALC_FLOAT_SOFT 0x1406
typedef ALCdevice*(*LPALCLOOPBACKOPENDEVICESOFT)(const ALCchar*);
typedef void(*LPALCRENDERSAMPLESSOFT)(ALCdevice*, ALCvoid*, ALCsizei);
#endif

// Sound: PlaySound plays PCM WAV files, Beep a tone. Both play through the layer's sound output (the audio device,
// or a test's recording sink); a machine without a sound device plays nothing and the calls return at once.
#pragma once

#include "win32/wintypes.h"

#define SND_SYNC 0x0000
#define SND_ASYNC 0x0001
#define SND_NODEFAULT 0x0002
#define SND_FILENAME 0x00020000

// Plays the WAV file named (a system path). SND_ASYNC returns once the file is read and plays on; SND_SYNC
// returns when the sound has ended. A new sound ends the one playing, and a null name only ends it. FALSE for a
// file that is missing, damaged or not PCM: nothing plays then. There is no default sound to fall back on.
WINAPI_EXPORT BOOL PlaySoundA(LPCSTR sound, HMODULE module, DWORD flags);
// A tone of frequency Hz (37 to 32767) for duration ms, returning when it has ended.
WINAPI_EXPORT BOOL Beep(DWORD frequency, DWORD duration);

#define PlaySound PlaySoundA

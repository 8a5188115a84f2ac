#pragma once
// Sounds are decoded once into 16-bit samples and played on a thread of
// their own that owns every audio object, mixed into one stream kept open
// while sounds come. The GUI thread only posts a play request and never waits: an
// audio server that hangs can delay or drop a sound, never a step.

#include <QByteArray>
#include <memory>
#include <optional>

// A decoded sound: interleaved signed 16-bit samples in host byte order.
struct Pcm {
  int sampleRate = 0;
  int channels = 0;
  QByteArray samples;
};

// The samples of a PCM WAV file (8, 16, 24 or 32 bits, 1 to 8 channels, at
// least one whole frame), or nothing for anything else or a file cut short.
std::optional<Pcm> decodeWav(const QByteArray& bytes);

// The samples at `volume` percent (clamped to 0..100) of their level.
QByteArray atVolume(const QByteArray& samples, int volume);

// Asks the audio thread to play `pcm` at `volume` percent; returns at once.
// With a working audio server every sound is played, a burst of them one
// after another in order. While the thread is stuck (a hung audio server,
// requests waiting a second untaken) it is dropped. A sound not in the mix
// format (see sound_mixer.h) is converted at every play: convert it once.
void playSound(std::shared_ptr<const Pcm> pcm, int volume);

// Ends the audio thread, waiting at most `timeoutMs`. False when the thread
// is stuck inside the audio system: it cannot be ended then, and the process
// must leave without tearing down what that thread still uses.
bool stopSounds(int timeoutMs);

#pragma once
// A sound file's samples and their one conversion into the format every
// sound is mixed in. A sound goes one way: decoded and converted here once
// when its file is loaded, then mixed and played (sound_mixer,
// sound_player) by sharing these samples, never copying them.

#include <QByteArray>
#include <QtGlobal>
#include <optional>

// The mix format: 16-bit mono samples in host byte order at this rate.
constexpr int kMixRate = 44100;

// A decoded sound: interleaved signed 16-bit samples in host byte order.
struct Pcm {
  int sampleRate = 0;
  int channels = 0;
  QByteArray samples;
};

// The samples of a PCM WAV file (8, 16, 24 or 32 bits, 1 to 8 channels, at
// least one whole frame), or nothing for anything else or a file cut short.
// They take at most twice the file's size.
std::optional<Pcm> decodeWav(const QByteArray& bytes);

// The samples of `pcm` in the mix format: channels averaged, the rate
// converted by linear interpolation; a sound already in it is shared, not
// copied. Nothing when `pcm` has no whole frame, or when the result would be
// larger than `maxBytes`: that is known from the sizes alone, before anything
// is allocated, so a file of a few frames at 1 Hz cannot swell the program.
std::optional<QByteArray> toMixFormat(const Pcm& pcm, qint64 maxBytes);

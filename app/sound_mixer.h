#pragma once
// Every sound the program plays is mixed into one stream of 16-bit mono
// samples at kMixRate. This is the plain arithmetic of that stream, apart
// from the audio objects, so that when each sound is heard can be tested
// without an audio server.

#include <QByteArray>
#include <QtGlobal>
#include <vector>

struct Pcm;

constexpr int kMixRate = 44100;

// The samples of `pcm` in the mix format: channels averaged, the rate
// converted by linear interpolation; a sound already in it is returned as is.
QByteArray toMixFormat(const Pcm& pcm);

class SoundMixer {
 public:
  // A sound asked for within this long of the previous sound's start comes
  // in a burst (steps taken at once): it waits for the previous one to end,
  // so that each is heard on its own and in order.
  static constexpr qint64 kBurstFrames = kMixRate * 250 / 1000;
  // The silence between two sounds of a burst.
  static constexpr qint64 kGapFrames = kMixRate * 40 / 1000;

  // Schedules mix-format `samples` at `volume` percent (clamped to 0..100),
  // asked for at stream frame `now` (taken as position() if earlier). A sound
  // at an operator's pace starts at `now`, over whatever still rings. Returns
  // the frame it starts at.
  qint64 schedule(const QByteArray& samples, int volume, qint64 now);

  // The next `frames` samples of the stream: every sound's samples at its
  // volume (as atVolume makes them), summed and saturated; silence where
  // nothing plays.
  void mix(qint16* out, qint64 frames);

  // Frames mixed so far: the stream's time.
  qint64 position() const { return position_; }
  // Sounds not yet wholly mixed.
  int pending() const { return static_cast<int>(voices_.size()); }

 private:
  struct Voice {
    QByteArray samples;  // at their volume
    qint64 start;
    qint64 end() const { return start + samples.size() / 2; }
  };
  std::vector<Voice> voices_;
  qint64 position_ = 0;
  bool scheduledAny_ = false;
  qint64 lastStart_ = 0;
  qint64 lastEnd_ = 0;
  std::vector<qint32> sum_;
};

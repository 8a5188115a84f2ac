#pragma once
// Every sound the program plays is mixed into one stream of samples in the
// mix format (decoded_sound.h). This is the plain arithmetic of that stream,
// apart from the audio objects, so that when each sound is heard can be
// tested without an audio server.

#include <QByteArray>
#include <QtGlobal>
#include <vector>

#include "app/decoded_sound.h"

class SoundMixer {
 public:
  // A sound waits for at most this much of the one asked for before it, and
  // never longer than the shorter of the two: the whole of a click after a
  // click (ours lasts 25 ms, a lab's own is rarely longer than this), only a
  // click's length of a bell, which then rings on under what follows.
  static constexpr qint64 kMaxWaitFrames = kMixRate * 100 / 1000;
  // The silence after that, so that each sound of a burst is heard apart.
  static constexpr qint64 kGapFrames = kMixRate * 40 / 1000;

  // Schedules mix-format `samples` (shared, not copied) at `volume` percent
  // (clamped to 0..100), asked for at stream frame `now` (taken as position()
  // if earlier). Sounds start in the order asked for: at `now`, over whatever
  // still rings, unless the previous sound started less than the wait above
  // plus the gap before; then that long after the previous start. Returns the
  // frame it starts at.
  qint64 schedule(const QByteArray& samples, int volume, qint64 now);

  // The next `frames` samples of the stream: every sound's samples, each
  // times its volume / 100 (toward zero), summed and saturated; silence
  // where nothing plays.
  void mix(qint16* out, qint64 frames);

  // Frames mixed so far: the stream's time.
  qint64 position() const { return position_; }
  // Sounds not yet wholly mixed.
  int pending() const { return static_cast<int>(voices_.size()); }

 private:
  struct Voice {
    QByteArray samples;  // shared with the sound: never written to
    qint32 volume;
    qint64 start;
    qint64 end() const { return start + samples.size() / 2; }
  };
  std::vector<Voice> voices_;
  qint64 position_ = 0;
  // The sound asked for last; before any, one that lets the first start at 0.
  qint64 lastStart_ = -kGapFrames;
  qint64 lastLength_ = 0;
  std::vector<qint32> sum_;
};

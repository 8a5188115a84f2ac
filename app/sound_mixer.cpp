/*
 * Mixes scheduled sounds into one 16-bit stream. schedule sets each sound's start frame from the
 * previous sound's start and length, and mix sums every voice overlapping the next frames into
 * 32-bit totals, saturates them to 16 bits, drops finished voices and advances position_, which
 * both methods share.
 */
#include "app/sound_mixer.h"

#include <algorithm>
#include <limits>

qint64 SoundMixer::schedule(const QByteArray& samples, int volume, qint64 now) {
  // Two bytes per frame; an odd trailing byte is ignored.
  const qint64 length = samples.size() / 2;
  const qint64 wait = std::min({lastLength_, length, kMaxWaitFrames});
  const qint64 start = std::max({now, position_, lastStart_ + wait + kGapFrames});
  lastStart_ = start;
  lastLength_ = length;
  // A silent sound still takes its turn, but adds nothing.
  const qint32 v = qBound(0, volume, 100);
  if (v > 0 && length > 0) voices_.push_back(Voice{samples, v, start});
  return start;
}

void SoundMixer::mix(qint16* out, qint64 frames) {
  if (frames <= 0) return;
  const qint64 from = position_;
  const qint64 to = from + frames;
  sum_.assign(static_cast<std::size_t>(frames), 0);
  for (const Voice& v : voices_) {
    const qint64 a = std::max(from, v.start);
    const qint64 b = std::min(to, v.end());
    if (a >= b) continue;
    // a is never before v.start and b never past v.end(), so reads stay inside the samples.
    const qint16* s = reinterpret_cast<const qint16*>(v.samples.constData()) + (a - v.start);
    qint32* sum = sum_.data() + (a - from);
    const qint64 n = b - a;
    if (v.volume == 100) {
      for (qint64 i = 0; i < n; ++i) sum[i] += s[i];
    } else {
      // Truncates toward zero: -3 at 50% gives -1.
      for (qint64 i = 0; i < n; ++i) sum[i] += s[i] * v.volume / 100;
    }
  }
  constexpr qint32 lo = std::numeric_limits<qint16>::min();
  constexpr qint32 hi = std::numeric_limits<qint16>::max();
  for (qint64 i = 0; i < frames; ++i)
    out[i] = static_cast<qint16>(std::clamp(sum_[static_cast<std::size_t>(i)], lo, hi));
  // Voices ending after `to` stay for the next call.
  std::erase_if(voices_, [to](const Voice& v) { return v.end() <= to; });
  position_ = to;
}

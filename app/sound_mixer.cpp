#include "app/sound_mixer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/sound_player.h"

QByteArray toMixFormat(const Pcm& pcm) {
  if (pcm.channels == 1 && pcm.sampleRate == kMixRate) return pcm.samples;
  if (pcm.channels < 1 || pcm.sampleRate < 1) return {};
  const auto* in = reinterpret_cast<const qint16*>(pcm.samples.constData());
  const qint64 frames = pcm.samples.size() / 2 / pcm.channels;
  std::vector<qint16> mono(static_cast<std::size_t>(frames));
  for (qint64 f = 0; f < frames; ++f) {
    qint32 sum = 0;
    for (int c = 0; c < pcm.channels; ++c) sum += in[f * pcm.channels + c];
    mono[static_cast<std::size_t>(f)] = static_cast<qint16>(sum / pcm.channels);
  }
  const qint64 outFrames = frames == 0 ? 0 : std::max<qint64>(1, frames * kMixRate / pcm.sampleRate);
  QByteArray out(static_cast<qsizetype>(outFrames * 2), Qt::Uninitialized);
  auto* o = reinterpret_cast<qint16*>(out.data());
  for (qint64 i = 0; i < outFrames; ++i) {
    // Output frame i lies at i * rate / kMixRate input frames.
    const qint64 at = i * pcm.sampleRate;
    const qint64 k = std::min(at / kMixRate, frames - 1);
    const double fraction = k == frames - 1 ? 0.0 : double(at % kMixRate) / kMixRate;
    const double a = mono[static_cast<std::size_t>(k)];
    const double b = mono[static_cast<std::size_t>(std::min(k + 1, frames - 1))];
    o[i] = static_cast<qint16>(std::lround(a + (b - a) * fraction));
  }
  return out;
}

qint64 SoundMixer::schedule(const QByteArray& samples, int volume, qint64 now) {
  now = std::max(now, position_);
  qint64 start = now;
  if (scheduledAny_ && now < lastStart_ + kBurstFrames) start = std::max(now, lastEnd_ + kGapFrames);
  scheduledAny_ = true;
  lastStart_ = start;
  lastEnd_ = start + samples.size() / 2;
  // A silent sound still takes its turn in a burst, but adds nothing.
  if (volume > 0 && lastEnd_ > start) voices_.push_back(Voice{atVolume(samples, volume), start});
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
    const auto* s = reinterpret_cast<const qint16*>(v.samples.constData());
    for (qint64 t = a; t < b; ++t) sum_[static_cast<std::size_t>(t - from)] += s[t - v.start];
  }
  constexpr qint32 lo = std::numeric_limits<qint16>::min();
  constexpr qint32 hi = std::numeric_limits<qint16>::max();
  for (qint64 i = 0; i < frames; ++i)
    out[i] = static_cast<qint16>(std::clamp(sum_[static_cast<std::size_t>(i)], lo, hi));
  std::erase_if(voices_, [to](const Voice& v) { return v.end() <= to; });
  position_ = to;
}

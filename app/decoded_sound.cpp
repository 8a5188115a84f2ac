#include "app/decoded_sound.h"

#include <QtEndian>
#include <cstring>
#include <limits>

// ---------------------------------------------------------------- decoding

namespace {

quint32 le32(const char* p) { return qFromLittleEndian<quint32>(p); }
quint16 le16(const char* p) { return qFromLittleEndian<quint16>(p); }

struct WavFormat {
  quint16 channels = 0;
  quint32 rate = 0;
  quint16 bits = 0;
  quint16 blockAlign = 0;
};

// One sample of `bytes` (1 to 4, little-endian) as a signed 16-bit value:
// 8-bit samples are unsigned, wider ones keep their top 16 bits.
qint16 toInt16(const char* p, int bytes) {
  if (bytes == 1) return static_cast<qint16>((static_cast<quint8>(p[0]) - 128) * 256);
  return static_cast<qint16>(le16(p + bytes - 2));
}

}  // namespace

std::optional<Pcm> decodeWav(const QByteArray& bytes) {
  const char* data = bytes.constData();
  const qint64 size = bytes.size();
  if (size < 12 || memcmp(data, "RIFF", 4) != 0 || memcmp(data + 8, "WAVE", 4) != 0) return std::nullopt;
  std::optional<WavFormat> format;
  // Walk the chunks: a PCM "fmt " chunk must come before a "data" chunk that
  // holds at least one whole sample frame and is all there.
  qint64 pos = 12;
  while (pos + 8 <= size) {
    const char* head = data + pos;
    const qint64 chunk = le32(head + 4);
    const qint64 body = pos + 8;
    if (memcmp(head, "fmt ", 4) == 0) {
      if (chunk < 16 || body + 16 > size) return std::nullopt;
      const char* fmt = data + body;
      WavFormat f{le16(fmt + 2), le32(fmt + 4), le16(fmt + 14), le16(fmt + 12)};
      const quint16 tag = le16(fmt);
      // An extensible format is PCM only when its sub-format says so (its
      // GUID begins with the PCM tag); float samples would play as noise.
      const bool extensiblePcm =
          tag == 0xFFFE && chunk >= 40 && body + 40 <= size && le16(fmt + 24) == 1;
      const bool pcm = tag == 1 || extensiblePcm;
      const bool bitsOk = f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32;
      if (!pcm || f.channels == 0 || f.channels > 8 || f.rate == 0 || f.rate > 384000 || !bitsOk ||
          f.blockAlign != f.channels * (f.bits / 8))
        return std::nullopt;
      format = f;
    } else if (memcmp(head, "data", 4) == 0) {
      if (!format || chunk < format->blockAlign || size - body < chunk) return std::nullopt;
      const int width = format->bits / 8;
      const qint64 count = chunk / format->blockAlign * format->channels;
      Pcm pcm;
      pcm.sampleRate = static_cast<int>(format->rate);
      pcm.channels = format->channels;
      pcm.samples.resize(static_cast<qsizetype>(count * 2));
      auto* out = reinterpret_cast<qint16*>(pcm.samples.data());
      for (qint64 i = 0; i < count; ++i) out[i] = toInt16(data + body + i * width, width);
      return pcm;
    }
    pos = body + chunk + (chunk & 1);  // chunks are padded to even sizes
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- conversion

std::optional<QByteArray> toMixFormat(const Pcm& pcm, qint64 maxBytes) {
  if (pcm.channels < 1 || pcm.sampleRate < 1) return std::nullopt;
  const qint64 channels = pcm.channels;
  const qint64 frames = pcm.samples.size() / 2 / channels;
  if (frames < 1) return std::nullopt;
  if (pcm.channels == 1 && pcm.sampleRate == kMixRate) {
    if (frames * 2 > maxBytes) return std::nullopt;
    if (pcm.samples.size() == frames * 2) return pcm.samples;  // shared, not copied
    return pcm.samples.first(static_cast<qsizetype>(frames * 2));
  }
  // The size first, in arithmetic that cannot overflow: a low rate makes a
  // few frames into very many.
  const qint64 rate = pcm.sampleRate;
  if (frames > std::numeric_limits<qint64>::max() / kMixRate) return std::nullopt;
  const qint64 outFrames = std::max<qint64>(1, frames * kMixRate / rate);
  if (outFrames > maxBytes / 2) return std::nullopt;

  const auto* in = reinterpret_cast<const qint16*>(pcm.samples.constData());
  auto mono = [&](qint64 frame) -> qint64 {
    const qint16* f = in + frame * channels;
    qint32 sum = 0;
    for (qint64 c = 0; c < channels; ++c) sum += f[c];
    return sum / pcm.channels;  // toward zero
  };
  QByteArray out(static_cast<qsizetype>(outFrames * 2), Qt::Uninitialized);
  auto* o = reinterpret_cast<qint16*>(out.data());
  // Output frame i lies at i * rate / kMixRate input frames: frame k and
  // r / kMixRate of the way to the next, kept in whole numbers.
  qint64 k = 0;
  qint64 r = 0;
  for (qint64 i = 0; i < outFrames; ++i) {
    const qint64 a = mono(std::min(k, frames - 1));
    qint64 value = a;
    if (k < frames - 1 && r > 0) {
      // a + (b - a) * r / kMixRate, rounded half away from zero.
      const qint64 scaled = a * kMixRate + (mono(k + 1) - a) * r;
      value = (scaled >= 0 ? scaled + kMixRate / 2 : scaled - kMixRate / 2) / kMixRate;
    }
    o[i] = static_cast<qint16>(value);
    k += rate / kMixRate;
    r += rate % kMixRate;
    if (r >= kMixRate) {
      r -= kMixRate;
      ++k;
    }
  }
  return out;
}

// The first load of a sound file, from the file to the samples ready to mix,
// for the largest files a sound may be: it happens inside the first step that
// plays the sound, so it adds to that step's time on screen.
//
// Argument: the file, as numbered in kFiles.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include "app/external_files.h"

namespace {

constexpr qint64 kLimit = 64 << 20;  // what a sound file and its converted samples may take

struct File {
  const char* what;
  quint32 rate;
  quint16 channels, bits;
  qint64 dataBytes;
};
const File kFiles[] = {
    {"16-bit mono at 44.1 kHz: kept as it is", 44100, 1, 16, kLimit - 64},
    {"16-bit stereo at 44.1 kHz: averaged", 44100, 2, 16, kLimit - 64},
    {"16-bit mono at 22.05 kHz: doubled to the limit", 22050, 1, 16, kLimit / 2},
    {"8-bit, 8 channels at 44.101 kHz: averaged and resampled", 44101, 8, 8, kLimit - 64},
    {"16-bit mono at 1 Hz: 760 frames made 64 MB", 1, 1, 16, 760 * 2},
};

QByteArray wavFile(const File& f) {
  auto le16 = [](quint16 v) { QByteArray b(2, 0); qToLittleEndian(v, b.data()); return b; };
  auto le32 = [](quint32 v) { QByteArray b(4, 0); qToLittleEndian(v, b.data()); return b; };
  const quint16 align = f.channels * f.bits / 8;
  QByteArray data(static_cast<qsizetype>(f.dataBytes / align * align), Qt::Uninitialized);
  for (qsizetype i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7919 % 251);
  return "RIFF" + le32(static_cast<quint32>(36 + data.size())) + "WAVEfmt " + le32(16) + le16(1) +
         le16(f.channels) + le32(f.rate) + le32(f.rate * align) + le16(align) + le16(f.bits) + "data" +
         le32(static_cast<quint32>(data.size())) + data;
}

void BM_FirstLoad(benchmark::State& state) {
  const File& f = kFiles[state.range(0)];
  state.SetLabel(f.what);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("click.wav"));
  {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(wavFile(f)) < 0) {
      state.SkipWithError("cannot write the file");
      return;
    }
  }
  for (auto _ : state) {
    const std::unique_ptr<Sound> sound = Sound::load(path);
    if (!sound) state.SkipWithError("the file gave no sound");
    benchmark::DoNotOptimize(sound.get());
  }
}
BENCHMARK(BM_FirstLoad)->DenseRange(0, std::size(kFiles) - 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

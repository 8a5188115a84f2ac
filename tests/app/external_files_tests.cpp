/*
 * Checks how the three external files are found and loaded through click(), ding2(),
 * NewNewSplash(), readRegularFile, Sound::load and decodeWav. The fixture points the lookup at an
 * empty temporary folder and resets the cached results around each test, so every file comes
 * either from the copies shipped beside the executable or from bytes written by hand. A sound's
 * first lookup is kept, found or not, while a missing picture is looked for again on each call.
 * The WAV builders assemble files chunk by chunk to exercise the format checks, the size bound and
 * the sample conversion.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <vector>

#include "app/external_files.h"
#include "app/regular_file.h"
#include "app/decoded_sound.h"

namespace {

// The build writes the generated files into the executable's own folder, and the tests copy them
// from there.
QString shipped(const QString& name) { return QDir(QCoreApplication::applicationDirPath()).filePath(name); }

// Each test looks the bare names up in its own empty folder.
class ExternalFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // The folder is set before the reset, so nothing looked up under an earlier folder carries
    // into this test.
    setExternalFilesFolderForTesting(dir_.path());
    resetExternalFilesForTesting();
  }
  void TearDown() override {
    setExternalFilesFolderForTesting(QString());
    resetExternalFilesForTesting();
  }
  QString path(const QString& name) const { return dir_.filePath(name); }
  void install(const QString& name) { ASSERT_TRUE(QFile::copy(shipped(name), path(name))); }
  void write(const QString& name, const QByteArray& bytes) {
    QFile f(path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QTemporaryDir dir_;
};

struct SoundAccessor {
  const char* file;
  std::function<Sound*()> get;
};
const SoundAccessor kSounds[] = {{"click.wav", click}, {"ding2.wav", ding2}};

TEST_F(ExternalFiles, AMissingSoundStaysMissingAfterTheFileAppears) {
  for (const SoundAccessor& s : kSounds) {
    SCOPED_TRACE(s.file);
    // The first call finds no file and that result is kept, so installing the file afterwards
    // changes nothing.
    EXPECT_EQ(s.get(), nullptr);
    install(s.file);
    EXPECT_EQ(s.get(), nullptr);
  }
}

TEST_F(ExternalFiles, ALoadedSoundIsHeldWhenTheFileGoes) {
  for (const SoundAccessor& s : kSounds) {
    SCOPED_TRACE(s.file);
    install(s.file);
    Sound* first = s.get();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(QFile::remove(path(s.file)));
    // The loaded sound stays cached: the same object comes back with its file gone.
    EXPECT_EQ(s.get(), first);
  }
}

TEST_F(ExternalFiles, ABrokenSoundFileGivesNoSound) {
  // The file exists but holds only the start of a RIFF header, with no format or sample chunk.
  write("click.wav", "RIFF\x04\x00\x00\x00WAVE");
  EXPECT_EQ(click(), nullptr);
}

TEST_F(ExternalFiles, VolumeIsClampedAndPlaysAreCounted) {
  install("click.wav");
  Sound* s = click();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->volume(), 100);
  // Kept within 0..100: 150 becomes 100 and -5 becomes 0, while 85 and 0 stand.
  for (auto [given, kept] : {std::pair{85, 85}, {0, 0}, {150, 100}, {-5, 0}}) {
    s->setVolume(given);
    EXPECT_EQ(s->volume(), kept) << given;
  }
  s->Play();
  s->Play();  // no audio device here: silent, never a failure
  EXPECT_EQ(s->playCount(), 2);
}

TEST_F(ExternalFiles, AMissingPictureIsTriedAgainAndLoadsOncePresent) {
  EXPECT_EQ(NewNewSplash(), nullptr);
  write("NewNewSplash.pct", "not a picture");
  // Unlike the sounds, a missing or undecodable picture is not kept, so each call looks again.
  EXPECT_EQ(NewNewSplash(), nullptr);
  ASSERT_TRUE(QFile::remove(path("NewNewSplash.pct")));
  install("NewNewSplash.pct");
  const QImage* loaded = NewNewSplash();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->size(), QSize(378, 198));
  ASSERT_TRUE(QFile::remove(path("NewNewSplash.pct")));
  // Once loaded, the picture is held even after its file is removed.
  EXPECT_EQ(NewNewSplash(), loaded);
}

// A FIFO, a folder or a device in a file's place is no file of ours: it
// counts as missing, and reading it never waits for a writer. A hang here
// fails the test by its time-out.
TEST_F(ExternalFiles, OnlyRegularFilesAreRead) {
  // A FIFO under each name: opening one for reading would block until a writer came unless the
  // reader checks the file's kind first.
  for (const char* name : {"click.wav", "ding2.wav", "NewNewSplash.pct"})
    ASSERT_EQ(mkfifo(QFile::encodeName(path(name)).constData(), 0600), 0) << name;
  EXPECT_EQ(click(), nullptr);
  EXPECT_EQ(ding2(), nullptr);
  EXPECT_EQ(NewNewSplash(), nullptr);

  // A folder, a character device and a missing path all give no bytes.
  EXPECT_FALSE(readRegularFile(dir_.path(), 100));
  EXPECT_FALSE(readRegularFile(QStringLiteral("/dev/zero"), 100));
  EXPECT_FALSE(readRegularFile(path("absent"), 100));
  ASSERT_TRUE(QFile::link(shipped("click.wav"), path("link.wav")));
  EXPECT_NE(Sound::load(path("link.wav")), nullptr);  // a link to a plain file is followed

  write("text", "0123456789");
  // The second argument caps the bytes read: 4 of the 10.
  EXPECT_EQ(readRegularFile(path("text"), 4), QByteArray("0123"));
  EXPECT_EQ(readRegularFile(path("text"), 100), QByteArray("0123456789"));
  write("empty", QByteArray());
  // An empty regular file gives an empty array, which differs from the failures above that give
  // none.
  EXPECT_EQ(readRegularFile(path("empty"), 100), QByteArray());
}

// A WAV file from its parts, to try the format check and the decoder on.
QByteArray wavFile(quint16 format, quint16 bits, quint16 channels, std::optional<QByteArray> samples,
                   quint32 rate = 44100) {
  auto le16 = [](quint16 v) { QByteArray b(2, 0); qToLittleEndian(v, b.data()); return b; };
  auto le32 = [](quint32 v) { QByteArray b(4, 0); qToLittleEndian(v, b.data()); return b; };
  const quint16 align = channels * bits / 8;
  QByteArray fmt = le16(format) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
  QByteArray body = "WAVE" + QByteArray("fmt ") + le32(16) + fmt;
  // A LIST chunk of odd length 3 is followed by one pad byte, so the data chunk is found only if
  // the reader skips that padding.
  body += QByteArray("LIST") + le32(3) + QByteArray("abc") + QByteArray(1, 0);  // odd chunk, padded
  if (samples) body += QByteArray("data") + le32(samples->size()) + *samples;
  return "RIFF" + le32(body.size()) + body;
}
QByteArray wav(quint16 format, quint16 bits, int frames, bool withData = true) {
  // Mono, with frames * bits / 8 zero bytes of samples, or no data chunk at all.
  return wavFile(format, bits, 1, withData ? std::optional(QByteArray(frames * bits / 8, 0)) : std::nullopt);
}

// An extensible-format WAV file (16-bit mono) whose sub-format GUID begins
// with `subFormat`.
QByteArray extensibleWav(quint16 subFormat) {
  auto le16 = [](quint16 v) { QByteArray b(2, 0); qToLittleEndian(v, b.data()); return b; };
  auto le32 = [](quint32 v) { QByteArray b(4, 0); qToLittleEndian(v, b.data()); return b; };
  const QByteArray guidTail("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  // A 40-byte extensible format block: the 16 usual bytes, an extension size of 22, 16 valid bits,
  // a channel mask, then the 2-byte sub-format code and the GUID's remaining 14 bytes.
  QByteArray fmt = le16(0xFFFE) + le16(1) + le32(44100) + le32(88200) + le16(2) + le16(16) + le16(22) +
                   le16(16) + le32(4) + le16(subFormat) + guidTail;
  QByteArray body = "WAVE" + QByteArray("fmt ") + le32(fmt.size()) + fmt;
  body += QByteArray("data") + le32(20) + QByteArray(20, 0);
  return "RIFF" + le32(body.size()) + body;
}

TEST_F(ExternalFiles, OnlyPcmWavFilesWithSamplesArePlayable) {
  struct Case {
    const char* what;
    QByteArray bytes;
    bool playable;
  };
  // Cutting wav(1, 16, 10) to 60 bytes keeps every header, with the samples starting at byte 56,
  // but only 4 of the 20 sample bytes; the 1 Hz cases put the converted-size limit between 700 *
  // 44100 * 2 = 61,740,000 and 800 * 44100 * 2 = 70,560,000 bytes.
  const Case cases[] = {
      {"16-bit PCM", wav(1, 16, 10), true},
      {"8-bit PCM", wav(1, 8, 1), true},
      {"float samples", wav(3, 32, 10), false},
      {"extensible, PCM samples", extensibleWav(1), true},
      {"extensible, float samples", extensibleWav(3), false},
      {"no samples", wav(1, 16, 0), false},
      {"no data chunk", wav(1, 16, 10, false), false},
      {"data cut short", wav(1, 16, 10).left(60), false},
      // 2 MB at 1 Hz would be 88 GB at the mix rate, 40 kB at 2 Hz 882 MB.
      {"1 Hz, 1,000,000 frames", wavFile(1, 16, 1, QByteArray(2000000, 1), 1), false},
      {"2 Hz, 20,000 frames", wavFile(1, 16, 1, QByteArray(40000, 1), 2), false},
      {"1 Hz, 700 frames: 62 MB converted", wavFile(1, 16, 1, QByteArray(1400, 1), 1), true},
      {"1 Hz, 800 frames: 71 MB converted", wavFile(1, 16, 1, QByteArray(1600, 1), 1), false},
      {"not RIFF", QByteArray("hello world, this is not a sound"), false},
      {"empty", QByteArray(), false},
  };
  for (const Case& c : cases) {
    write("x.wav", c.bytes);
    EXPECT_EQ(Sound::load(path("x.wav")) != nullptr, c.playable) << c.what;
  }
  EXPECT_EQ(Sound::load(path("absent.wav")), nullptr);
}

std::vector<qint16> samplesOf(const QByteArray& pcm) {
  const auto* p = reinterpret_cast<const qint16*>(pcm.constData());
  return std::vector<qint16>(p, p + pcm.size() / 2);
}

// Every width becomes signed 16-bit samples: 8-bit ones are unsigned around
// 128, wider ones keep their top 16 bits; frames stay interleaved.
TEST(DecodedSound, SamplesAreSixteenBitWhateverTheFileHolds) {
  struct Case {
    const char* what;
    quint16 bits, channels;
    QByteArray data;
    std::vector<qint16> samples;
  };
  // For example, the 8-bit byte 0xff is 255 - 128 = 127, shifted up by 8 to 32512; the 24-bit
  // bytes 00 00 80 keep their top 16 bits 0x8000, which is -32768.
  const Case cases[] = {
      {"8-bit", 8, 1, QByteArray("\x00\x80\xff\x81", 4), {-32768, 0, 32512, 256}},
      {"16-bit", 16, 1, QByteArray("\x01\x00\xff\xff\x00\x80\xff\x7f", 8), {1, -1, -32768, 32767}},
      {"24-bit", 24, 1, QByteArray("\xff\x34\x12\x00\x00\x80", 6), {0x1234, -32768}},
      {"32-bit", 32, 1, QByteArray("\xff\xff\x34\x12\x00\x00\xfe\xff", 8), {0x1234, -2}},
      {"16-bit stereo", 16, 2, QByteArray("\x01\x00\x02\x00\x03\x00\x04\x00", 8), {1, 2, 3, 4}},
      {"a partial frame at the end is left out", 16, 2, QByteArray("\x01\x00\x02\x00\x03\x00", 6), {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<Pcm> pcm = decodeWav(wavFile(1, c.bits, c.channels, c.data));
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->sampleRate, 44100);
    EXPECT_EQ(pcm->channels, c.channels);
    EXPECT_EQ(samplesOf(pcm->samples), c.samples);
  }
  // Two bytes cannot hold a 16-bit stereo frame, which needs four.
  EXPECT_FALSE(decodeWav(wavFile(1, 16, 2, QByteArray(2, 0))));  // not one whole frame
}

// The generated files beside the executable: found there by bare name, and
// made as the program wants them.
TEST(ShippedFiles, FoundBesideTheExecutableAndWellFormed) {
  // An empty folder and a reset make the lookup use the executable's folder.
  setExternalFilesFolderForTesting(QString());
  resetExternalFilesForTesting();
  for (const char* name : {"click.wav", "ding2.wav", "NewNewSplash.pct"})
    EXPECT_EQ(externalFilePath(name), shipped(name)) << name;
  EXPECT_NE(click(), nullptr);
  EXPECT_NE(ding2(), nullptr);
  ASSERT_NE(NewNewSplash(), nullptr);
  EXPECT_EQ(NewNewSplash()->size(), QSize(378, 198));

  // Lengths: a short click and a bell of about a second (16-bit mono, 44.1 kHz).
  struct Length {
    const char* name;
    double minSeconds, maxSeconds;
  };
  for (const Length& l : {Length{"click.wav", 0.015, 0.045}, Length{"ding2.wav", 0.8, 1.5}}) {
    QFile f(shipped(l.name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_GT(bytes.size(), 44);
    // Offsets into the 44-byte header the generator writes: channels at 22, sample rate at 24,
    // sample-data size at 40; bytes / 2 / 44100 gives seconds.
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 22), 1);  // mono
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 24), 44100u);
    const double seconds = qFromLittleEndian<quint32>(bytes.constData() + 40) / 2.0 / 44100.0;
    EXPECT_GE(seconds, l.minSeconds) << l.name;
    EXPECT_LE(seconds, l.maxSeconds) << l.name;
  }
  // Reset again so the shipped sounds cached here do not carry into later tests.
  resetExternalFilesForTesting();
}

}  // namespace

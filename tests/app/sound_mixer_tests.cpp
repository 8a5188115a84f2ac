#include <gtest/gtest.h>

#include <vector>

#include "app/decoded_sound.h"
#include "app/sound_mixer.h"

namespace {

QByteArray bytesOf(const std::vector<qint16>& samples) {
  return QByteArray(reinterpret_cast<const char*>(samples.data()), qsizetype(samples.size() * 2));
}
std::vector<qint16> samplesOf(const QByteArray& bytes) {
  const auto* p = reinterpret_cast<const qint16*>(bytes.constData());
  return std::vector<qint16>(p, p + bytes.size() / 2);
}
QByteArray constant(qint64 frames, qint16 value) { return bytesOf(std::vector<qint16>(frames, value)); }

std::vector<qint16> mixAll(SoundMixer& m, qint64 frames) {
  std::vector<qint16> out(static_cast<std::size_t>(frames));
  m.mix(out.data(), frames);
  return out;
}

constexpr qint64 ms(qint64 n) { return kMixRate * n / 1000; }
constexpr qint64 kGap = SoundMixer::kGapFrames;
constexpr qint64 kClick = ms(25);
constexpr qint64 kBell = ms(1200);

constexpr qint64 kWait = SoundMixer::kMaxWaitFrames;

// Where each sound starts, for requests given as (length, when asked for,
// and volume where it matters).
TEST(SoundMixer, SoundsStartInOrderAndNoneWaitsBehindABell) {
  struct Request {
    qint64 frames, now, start;
    int volume = 100;
  };
  struct Case {
    const char* what;
    qint64 mixedFirst;  // frames mixed before the requests
    std::vector<Request> requests;
  };
  const Case cases[] = {
      {"three steps at once: each after the last, a gap between",
       0,
       {{kClick, 0, 0}, {kClick, 0, kClick + kGap}, {kClick, 0, 2 * (kClick + kGap)}}},
      {"a step's click, then its bell", 0, {{kClick, 5, 5}, {kBell, 5, 5 + kClick + kGap}}},
      {"a bell holds the next sound back by a click's length only, and that one the next",
       0,
       {{kBell, 0, 0}, {kClick, 0, kClick + kGap}, {kClick, 0, 2 * (kClick + kGap)}}},
      {"a click at an operator's pace does not wait for a ringing bell",
       0,
       {{kBell, 0, 0}, {kClick, ms(250), ms(250)}, {kClick, ms(700), ms(700)}}},
      {"once the previous sound has had its turn: at once, over what rings",
       0,
       {{kBell, 0, 0}, {kClick, kClick + kGap, kClick + kGap}, {kClick, ms(300), ms(300)}}},
      {"just before that: the rest of the turn",
       0,
       {{kClick, 0, 0}, {kClick, kClick + kGap - 1, kClick + kGap}}},
      {"asked for while the previous one still waits to start: after it",
       0,
       {{kBell, 0, 0}, {kClick, 0, kClick + kGap}, {kClick, ms(10), 2 * (kClick + kGap)}}},
      {"a lab's longer click is waited for whole, up to the bound",
       0,
       {{ms(80), 0, 0}, {ms(80), 0, ms(80) + kGap}, {ms(150), 0, 2 * (ms(80) + kGap)},
        {ms(150), 0, 2 * (ms(80) + kGap) + kWait + kGap}}},
      {"a sound waits for no more than its own length of the one before",
       0,
       {{ms(80), 0, 0}, {kClick, 0, kClick + kGap}}},
      {"a step 0.7 s after three at once with a bell among them: at once",
       0,
       {{kClick, 0, 0},
        {kClick, 0, kClick + kGap},
        {kBell, 0, 2 * (kClick + kGap)},
        {kClick, 0, 3 * (kClick + kGap)},
        {kClick, ms(700), ms(700)}}},
      {"a silent sound still takes its turn", 0, {{kClick, 0, 0, 0}, {kClick, 0, kClick + kGap}}},
      {"asked for in the stream's past: from where the stream is", 1000, {{kClick, 10, 1000}}},
      {"a sound after a long silence starts at once", 0, {{kClick, 0, 0}, {kClick, 90000, 90000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SoundMixer m;
    mixAll(m, c.mixedFirst);
    for (const Request& r : c.requests)
      EXPECT_EQ(m.schedule(constant(r.frames, 1), r.volume, r.now), r.start);
  }
}

// Twenty steps at once with the bells of steps 12 and 17 among them (the
// order a step asks for its sounds in): each sound starts a click and a gap
// after the one before, bells included, so the whole burst has started within
// 1.4 s, and a step 2.5 s later is heard at once.
TEST(SoundMixer, ABurstWithBellsIsNotHeldBackByThem) {
  SoundMixer m;
  qint64 previous = -1;
  qint64 lastStart = 0;
  for (int step = 1; step <= 20; ++step) {
    for (const qint64 frames : step == 12 || step == 17 ? std::vector{kClick, kBell} : std::vector{kClick}) {
      const qint64 start = m.schedule(constant(frames, 1), 85, 0);
      EXPECT_GT(start, previous) << "step " << step;
      EXPECT_LE(start - previous, kClick + kGap) << "step " << step;
      previous = start;
      lastStart = start;
    }
  }
  EXPECT_EQ(lastStart, 21 * (kClick + kGap));  // about 1.4 s
  EXPECT_EQ(m.schedule(constant(kClick, 1), 85, lastStart + ms(2500)), lastStart + ms(2500));
}

// Two sounds heard together: the second asked for at an operator's pace,
// over the first's last samples.
TEST(SoundMixer, SoundsAreSummedAtTheirVolumesAndSaturated) {
  struct Sound {
    std::vector<qint16> samples;
    int volume;
  };
  struct Case {
    const char* what;
    Sound first, second;
    std::vector<qint16> heard;
  };
  const Case cases[] = {
      {"each sample times volume / 100, toward zero",
       {{32767, -32768, 7, -7}, 85},
       {{}, 100},
       {27851, -27852, 5, -5}},
      {"volume clamped", {{100, -100}, 150}, {{100, 100}, -5}, {100, -100}},
      {"added up, each at its volume", {{1000, 1000, 9}, 50}, {{-333, 0}, 30}, {401, 500, 4}},
      {"saturated both ways",
       {{30000, -30000, 30000}, 100},
       {{30000, -30000, -30000}, 100},
       {32767, -32768, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Asked for once the first one has had its turn.
    const qint64 lead = SoundMixer::kMaxWaitFrames + SoundMixer::kGapFrames;
    std::vector<qint16> first(static_cast<std::size_t>(lead), 0);
    first.insert(first.end(), c.first.samples.begin(), c.first.samples.end());
    SoundMixer m;
    ASSERT_EQ(m.schedule(bytesOf(first), c.first.volume, 0), 0);
    ASSERT_EQ(m.schedule(bytesOf(c.second.samples), c.second.volume, lead), lead);
    EXPECT_EQ(mixAll(m, lead), std::vector<qint16>(static_cast<std::size_t>(lead), 0));
    std::vector<qint16> heard = c.heard;
    heard.resize(heard.size() + 3, 0);  // then silence
    EXPECT_EQ(mixAll(m, qint64(heard.size())), heard);
    EXPECT_EQ(m.pending(), 0);
  }
}

// The mix applies a sound's volume to each of its samples as it goes: times
// volume / 100, toward zero, the volume clamped to 0..100.
TEST(SoundMixer, VolumeScalesEverySampleAndIsClamped) {
  const std::vector<qint16> in = {32767, -32768, 100, -7, 0};
  struct Case {
    int volume;
    std::vector<qint16> out;
  };
  const Case cases[] = {
      {100, in},
      {150, in},
      {85, {27851, -27852, 85, -5, 0}},
      {50, {16383, -16384, 50, -3, 0}},
      {0, {0, 0, 0, 0, 0}},
      {-5, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SoundMixer m;
    m.schedule(bytesOf(in), c.volume, 0);
    EXPECT_EQ(mixAll(m, qint64(in.size())), c.out) << c.volume;
  }
}

// However many steps come at once, each sound is heard, whole, on its own
// and in order, whatever size of pieces the stream is mixed in.
TEST(SoundMixer, NothingIsDroppedAndABurstKeepsItsOrder) {
  constexpr int kSounds = 100;
  for (const qint64 piece : {qint64(1), qint64(441), qint64(4096)}) {
    SCOPED_TRACE(piece);
    SoundMixer m;
    for (int k = 0; k < kSounds; ++k) m.schedule(constant(kClick, qint16(k + 1)), 100, 0);
    std::vector<qint16> stream;
    while (m.pending() > 0) {
      const std::vector<qint16> more = mixAll(m, piece);
      stream.insert(stream.end(), more.begin(), more.end());
    }
    while (!stream.empty() && stream.back() == 0) stream.pop_back();
    // Runs of equal samples: each sound, then its gap of silence.
    std::vector<std::pair<qint16, qint64>> runs;
    for (qint16 x : stream) {
      if (runs.empty() || runs.back().first != x) runs.push_back({x, 0});
      ++runs.back().second;
    }
    ASSERT_EQ(runs.size(), std::size_t(2 * kSounds - 1));
    for (int k = 0; k < kSounds; ++k) {
      EXPECT_EQ(runs[2 * k], std::make_pair(qint16(k + 1), kClick)) << k;
      if (k + 1 < kSounds) {
        EXPECT_EQ(runs[2 * k + 1], std::make_pair(qint16(0), kGap)) << k;
      }
    }
  }
}

TEST(DecodedSound, OtherFormatsAreConvertedToMonoAtTheMixRate) {
  struct Case {
    const char* what;
    int rate, channels;
    std::vector<qint16> in, out;
  };
  const Case cases[] = {
      {"already mono at the mix rate", kMixRate, 1, {5, -5, 32767}, {5, -5, 32767}},
      {"stereo: the channels averaged, toward zero",
       kMixRate,
       2,
       {100, 201, -100, -201, 32767, 32767},
       {150, -150, 32767}},
      {"half the rate: every other sample between two",
       kMixRate / 2,
       1,
       {0, 100, 201},
       {0, 50, 100, 151, 201, 201}},
      {"twice the rate: every other sample", kMixRate * 2, 1, {0, 7, 20, 9, -40, 3}, {0, 20, -40}},
      {"stereo at half the rate", kMixRate / 2, 2, {0, 100, 200, 200}, {50, 125, 200, 200}},
      {"48 kHz: between two samples, rounded half away from zero",
       48000,
       1,
       {0, 1000, -1000, 32767, -32768, 5},
       {0, 823, 4972, 15380, -21175}},
      {"8 kHz, from the lowest sample to the highest",
       8000,
       1,
       {-32768, 32767},
       {-32768, -20880, -8991, 2897, 14786, 26674, 32767, 32767, 32767, 32767, 32767}},
      {"a single frame at a high rate stays one", 192000, 1, {42}, {42}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<QByteArray> out = toMixFormat(Pcm{c.rate, c.channels, bytesOf(c.in)}, 1 << 20);
    ASSERT_TRUE(out);
    EXPECT_EQ(samplesOf(*out), c.out);
  }
}

// The size of the converted samples is known before they are made: a sound
// that would be larger than the bound gives none, however few its frames.
TEST(DecodedSound, ASoundLargerThanTheBoundOnceConvertedGivesNone) {
  constexpr qint64 kBound = 64 << 20;
  struct Case {
    const char* what;
    int rate, channels;
    qint64 frames, maxBytes;
    qint64 outFrames;  // -1: none
  };
  const Case cases[] = {
      {"1 Hz, 1,000,000 frames: 88 GB", 1, 1, 1000000, kBound, -1},
      {"2 Hz, 20,000 frames: 882 MB", 2, 1, 20000, kBound, -1},
      {"1 Hz stereo, 1 frame: 88 kB", 1, 2, 1, kBound, kMixRate},
      {"half the rate: exactly the bound", kMixRate / 2, 1, 10, 40, 20},
      {"half the rate: one sample over the bound", kMixRate / 2, 1, 10, 39, -1},
      {"already in the mix format: exactly the bound", kMixRate, 1, 20, 40, 20},
      {"already in the mix format: over the bound", kMixRate, 1, 20, 39, -1},
      {"stereo at the mix rate: the mono result counts", kMixRate, 2, 20, 40, 20},
      {"not one whole frame", kMixRate, 2, 0, kBound, -1},
      {"no channel", kMixRate, 0, 4, kBound, -1},
      {"no rate", 0, 1, 4, kBound, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray samples(static_cast<qsizetype>(std::max<qint64>(c.frames * c.channels, 1) * 2), 1);
    const std::optional<QByteArray> out = toMixFormat(Pcm{c.rate, c.channels, samples}, c.maxBytes);
    EXPECT_EQ(out ? out->size() / 2 : -1, c.outFrames);
  }
}

// Every play of a sound shares its samples: a sound already in the mix
// format is not even copied when it is loaded.
TEST(DecodedSound, ASoundInTheMixFormatIsSharedNotCopied) {
  const QByteArray samples = constant(kClick, 7);
  const std::optional<QByteArray> out = toMixFormat(Pcm{kMixRate, 1, samples}, 1 << 20);
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->isSharedWith(samples));
}

}  // namespace

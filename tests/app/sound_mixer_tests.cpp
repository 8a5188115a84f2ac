#include <gtest/gtest.h>

#include <vector>

#include "app/sound_mixer.h"
#include "app/sound_player.h"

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

// Where each sound starts, for requests given as (length, when asked for,
// and volume where it matters).
TEST(SoundMixer, ABurstPlaysOneAfterAnotherAndAnOperatorsPaceAtOnce) {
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
      {"at an operator's pace a click does not wait for a ringing bell",
       0,
       {{kBell, 0, 0}, {kClick, ms(250), ms(250)}, {kClick, ms(700), ms(700)}}},
      {"just inside a burst, a click waits for the bell",
       0,
       {{kBell, 0, 0}, {kClick, ms(250) - 1, kBell + kGap}}},
      {"in a burst, once the last sound and its gap are over: at once",
       0,
       {{kClick, 0, 0}, {kClick, ms(100), ms(100)}}},
      {"a burst over a ringing bell: its first click at once, the next after it",
       0,
       {{kBell, 0, 0}, {kClick, ms(250), ms(250)}, {kClick, ms(260), ms(250) + kClick + kGap}}},
      {"a step while a burst still plays takes its turn after it",
       0,
       {{kBell, 0, 0}, {kClick, 0, kBell + kGap}, {kClick, ms(500), kBell + kClick + 2 * kGap}}},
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
    const qint64 lead = SoundMixer::kBurstFrames;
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

TEST(SoundMixer, OtherFormatsAreConvertedToMonoAtTheMixRate) {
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
      {"a single frame at a high rate stays one", 192000, 1, {42}, {42}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(samplesOf(toMixFormat(Pcm{c.rate, c.channels, bytesOf(c.in)})), c.out);
  }
}

}  // namespace

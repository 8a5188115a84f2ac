#include "app/sound_player.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>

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

QByteArray atVolume(const QByteArray& samples, int volume) {
  const qint32 v = qBound(0, volume, 100);
  QByteArray out(samples.size() & ~qsizetype(1), Qt::Uninitialized);
  const auto* in = reinterpret_cast<const qint16*>(samples.constData());
  auto* o = reinterpret_cast<qint16*>(out.data());
  for (qsizetype i = 0; i < out.size() / 2; ++i) o[i] = static_cast<qint16>(in[i] * v / 100);
  return out;
}

// ---------------------------------------------------------------- the audio thread

namespace {

// Requests wait for the audio thread while it opens a stream. When it has
// taken none for this long it is stuck in the audio server, and new requests
// are dropped instead of piling up; a burst of steps is not a stuck thread.
constexpr qint64 kStuckMs = 1000;
// However requests come, no more than this many wait.
constexpr int kMaxWaiting = 32;
// Sounds playing at once; one more is dropped.
constexpr int kMaxPlaying = 16;
// Silence in front of every sound.
constexpr int kLeadMs = 40;
// How long a sink outlives its sound, so the audio server has played it all.
constexpr int kTailMs = 1000;

class AudioThread final : public QThread {
 public:
  AudioThread() {
    setObjectName(QStringLiteral("orvane audio"));
    context_.moveToThread(this);
  }

  void post(std::shared_ptr<const Pcm> pcm, int volume) {
    const qint64 now = clock_.elapsed();
    const int before = waiting_.fetch_add(1);
    if (before == 0) {
      lastTakenMs_ = now;  // nothing waited: the thread is not behind
    } else if (before >= kMaxWaiting || now - lastTakenMs_ > kStuckMs) {
      waiting_.fetch_sub(1);
      return;
    }
    QMetaObject::invokeMethod(&context_, [this, pcm = std::move(pcm), volume] {
      lastTakenMs_ = clock_.elapsed();
      waiting_.fetch_sub(1);
      play(*pcm, volume);
    }, Qt::QueuedConnection);
  }

 protected:
  void run() override {
    exec();
    playing_.clear();  // audio objects end in the thread that made them
  }

 private:
  struct Playing {
    std::unique_ptr<QBuffer> buffer;
    std::unique_ptr<QAudioSink> sink;
    std::unique_ptr<QTimer> end;
  };

  void play(const Pcm& pcm, int volume) {
    if (playing_.size() >= kMaxPlaying || QMediaDevices::defaultAudioOutput().isNull()) return;
    QAudioFormat format;
    format.setSampleRate(pcm.sampleRate);
    format.setChannelCount(pcm.channels);
    format.setSampleFormat(QAudioFormat::Int16);
    Playing& p = playing_.emplace_back();
    p.buffer = std::make_unique<QBuffer>();
    // A new audio stream loses its first few milliseconds on the server: a
    // short silence in front keeps the click's attack.
    const QByteArray lead(static_cast<qsizetype>(pcm.sampleRate) * kLeadMs / 1000 * 2 * pcm.channels, 0);
    p.buffer->setData(lead + atVolume(pcm.samples, volume));
    p.buffer->open(QIODevice::ReadOnly);
    p.sink = std::make_unique<QAudioSink>(format);
    p.sink->start(p.buffer.get());
    const qint64 frames = pcm.samples.size() / 2 / pcm.channels;
    const int ms = static_cast<int>(frames * 1000 / pcm.sampleRate) + kLeadMs + kTailMs;
    p.end = std::make_unique<QTimer>();
    p.end->setSingleShot(true);
    // Erased from the event loop, not inside the timer's own signal.
    QObject::connect(p.end.get(), &QTimer::timeout, &context_, [this, it = std::prev(playing_.end())] {
      QMetaObject::invokeMethod(&context_, [this, it] { playing_.erase(it); }, Qt::QueuedConnection);
    });
    p.end->start(ms);
  }

  QObject context_;  // lives in the audio thread; requests run through it
  std::list<Playing> playing_;
  std::atomic<int> waiting_{0};
  QElapsedTimer clock_ = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  std::atomic<qint64> lastTakenMs_{0};  // when the thread last took a request
};

AudioThread* audioThread = nullptr;
std::atomic<QThread*> quietThread{nullptr};
QtMessageHandler previousHandler = nullptr;
bool postRoutineAdded = false;

// The audio system reports a missing or failing server on the audio thread;
// the operator is not told (the program is merely silent then).
void dropAudioThreadMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (QThread::currentThread() == quietThread.load()) return;
  if (previousHandler) previousHandler(type, context, text);
}

// Without runApplication's own stop (tests, a bare QApplication), the thread
// is ended with the application object.
void stopAtExit() {
  postRoutineAdded = false;
  if (!stopSounds(1000)) {
    std::fputs("The audio thread did not end: leaving without tearing it down.\n", stderr);
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
  }
}

}  // namespace

void playSound(std::shared_ptr<const Pcm> pcm, int volume) {
  if (!pcm || !QCoreApplication::instance()) return;
  if (!audioThread) {
    audioThread = new AudioThread;
    quietThread = audioThread;
    previousHandler = qInstallMessageHandler(dropAudioThreadMessages);
    audioThread->start();
    if (!postRoutineAdded) {
      qAddPostRoutine(stopAtExit);
      postRoutineAdded = true;
    }
  }
  audioThread->post(std::move(pcm), volume);
}

bool stopSounds(int timeoutMs) {
  if (!audioThread) return true;
  audioThread->quit();
  if (!audioThread->wait(QDeadlineTimer(timeoutMs))) return false;
  qInstallMessageHandler(previousHandler);
  quietThread = nullptr;
  delete audioThread;
  audioThread = nullptr;
  return true;
}

#include "app/sound_player.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <pthread.h>
#include <sched.h>

#include "app/sound_mixer.h"

// ---------------------------------------------------------------- the audio thread

namespace {

// Requests wait for the audio thread while it opens a stream. When it has
// taken none for this long it is stuck in the audio server, and new requests
// are dropped instead of piling up; a burst of steps is not a stuck thread.
constexpr qint64 kStuckMs = 1000;
// However requests come, no more than this many wait: far more than the
// sounds of a whole run taken at once, so with a working server (a thread
// that takes them) none is dropped, even when the thread is slow to run.
constexpr int kMaxWaiting = 256;
// The stream's buffer asked of the server, which grants about 70 ms of it:
// about what a sound waits before it is heard. A smaller one ran dry on a
// busy machine, and each time the server played a gap into a sound.
constexpr int kBufferMs = 100;
// How often the stream is topped up, well within what the server holds.
constexpr int kFeedMs = 10;
// A new stream loses its first few milliseconds on the server; a running
// one loses nothing.
constexpr qint64 kOpenLeadFrames = kMixRate * 40 / 1000;
// An open stream wakes the audio thread at every top-up. After this long
// without a sound it is closed; the next sound opens it again.
constexpr qint64 kIdleCloseFrames = kMixRate * 10;

// On a loaded machine a thread of normal priority can wait for the CPU
// longer than the server's buffer lasts, and the server plays a gap into a
// sound. Where the system allows, the audio thread takes the CPU first: a
// real-time policy at a modest priority (below an audio server's usual 5),
// which the audio library's threads, made from this one, inherit. Their work
// is small: a top-up every few milliseconds. Refused, the thread keeps its
// normal priority.
constexpr int kRealTimePriority = 3;

void takeRealTimePriority() {
  sched_param param{};
  param.sched_priority = kRealTimePriority;
  pthread_setschedparam(pthread_self(), SCHED_RR, &param);
}

class AudioThread final : public QThread {
 public:
  AudioThread() {
    setObjectName(QStringLiteral("orvane audio"));
    feeder_->setTimerType(Qt::PreciseTimer);
    QObject::connect(feeder_, &QTimer::timeout, &context_, [this] { feed(); });
    context_.moveToThread(this);  // and the feeder with it
  }

  void post(const QByteArray& samples, int volume) {
    const qint64 now = clock_.elapsed();
    const int before = waiting_.fetch_add(1);
    if (before == 0) {
      lastTakenMs_ = now;  // nothing waited: the thread is not behind
    } else if (before >= kMaxWaiting || now - lastTakenMs_ > kStuckMs) {
      waiting_.fetch_sub(1);
      return;
    }
    QMetaObject::invokeMethod(&context_, [this, samples, volume] {
      lastTakenMs_ = clock_.elapsed();
      waiting_.fetch_sub(1);
      play(samples, volume);
    }, Qt::QueuedConnection);
  }

 protected:
  void run() override {
    takeRealTimePriority();  // before any audio object exists
    exec();
    closeStream();  // audio objects end in the thread that made them
  }

 private:
  void play(const QByteArray& samples, int volume) {
    if (!openStream()) return;
    mixer_.schedule(samples, volume, std::max(mixer_.position(), leadUntil_));
    feed();  // heard without waiting for the next top-up
  }

  // The one stream every sound is mixed into, opened by a sound and kept
  // while sounds come; opened anew after the server ended the last one.
  bool openStream() {
    if (sink_ && sink_->state() != QAudio::StoppedState) return true;
    closeStream();
    if (QMediaDevices::defaultAudioOutput().isNull()) return false;
    QAudioFormat format;
    format.setSampleRate(kMixRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    sink_ = std::make_unique<QAudioSink>(format);
    sink_->setBufferSize(format.bytesForDuration(kBufferMs * 1000));
    stream_ = sink_->start();
    if (!stream_ || sink_->state() == QAudio::StoppedState) {
      closeStream();
      return false;
    }
    // What an ended stream still held is not heard: start afresh.
    mixer_ = SoundMixer();
    leadUntil_ = kOpenLeadFrames;
    soundUntil_ = 0;
    feeder_->start(kFeedMs);
    return true;
  }

  void closeStream() {
    feeder_->stop();
    stream_ = nullptr;  // owned by the sink
    sink_.reset();
    unwritten_.clear();
  }

  // Fills what the server has room for: the sounds under way, else silence.
  void feed() {
    if (!sink_ || sink_->state() == QAudio::StoppedState) return;
    if (mixer_.pending() > 0) {
      soundUntil_ = mixer_.position();
    } else if (unwritten_.isEmpty() && mixer_.position() - soundUntil_ > kIdleCloseFrames) {
      closeStream();
      return;
    }
    const qint64 room = sink_->bytesFree() / 2 * 2;
    if (unwritten_.isEmpty() && room > 0) {
      unwritten_.resize(static_cast<qsizetype>(room));
      mixer_.mix(reinterpret_cast<qint16*>(unwritten_.data()), room / 2);
    }
    // The stream's time has moved on with the mixed samples: any not taken
    // now are written first next time, never dropped.
    if (unwritten_.isEmpty()) return;
    const qint64 written = stream_->write(unwritten_);
    if (written > 0) unwritten_.remove(0, static_cast<qsizetype>(written));
  }

  QObject context_;  // lives in the audio thread; requests run through it
  SoundMixer mixer_;
  qint64 leadUntil_ = 0;
  qint64 soundUntil_ = 0;  // stream time when the last sound was still being mixed
  std::unique_ptr<QAudioSink> sink_;
  QIODevice* stream_ = nullptr;
  QTimer* feeder_ = new QTimer(&context_);  // tops the stream up
  QByteArray unwritten_;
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

void playSound(const QByteArray& samples, int volume) {
  if (samples.isEmpty() || !QCoreApplication::instance()) return;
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
  audioThread->post(samples, volume);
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

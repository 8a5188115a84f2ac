#pragma once
// The key-up hold: after every key release the main window waits about half
// a second before it takes the next one. The wait is a timer, not a loop, so
// releases that arrive meanwhile wait in a queue and are handled after it, in
// the order they came, each followed by its own hold.

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>

class KeyUpHold : public QObject {
  Q_OBJECT

 public:
  // The hold is 30 ticks of a 60-per-second tick counter.
  static constexpr int kHoldTicks = 30;
  static constexpr int kTicksPerSecond = 60;
  static constexpr int kHoldMs = kHoldTicks * 1000 / kTicksPerSecond;

  using Handler = std::function<void(const QString& key)>;

  KeyUpHold(QObject* parent, Handler handler);

  // A key release: handled at once when nothing holds it back, else queued.
  void release(const QString& key);

  // Other input is about to be handled: the releases that came before it are
  // taken first, in order, without waiting for their holds (not while a
  // modal window or a nested event loop is open: no step runs there).
  void takeWaiting();

  bool holding() const { return timer_.isActive(); }
  std::size_t waiting() const { return queue_.size(); }
  // True while waiting releases wait for a modal window or nested loop to end.
  bool waitingForUnblock() const { return static_cast<bool>(unblockWatch_); }

  // Tests only: a shorter hold, and ending the current hold at once (as if
  // its time had passed) so no test has to wait for it.
  void setHoldMsForTesting(int ms) { holdMs_ = ms; }
  void finishHoldForTesting();

 private:
  // True while a modal window is open or a nested event loop runs (for
  // instance the best-guess window's), where no step may run.
  bool blocked() const;
  void handle(const QString& key);
  void holdEnded();
  void waitForUnblock();
  void stopWaitingForUnblock();

  Handler handler_;
  QTimer timer_;
  std::deque<QString> queue_;
  QMetaObject::Connection unblockWatch_;
  QMetaObject::Connection awakeWatch_;
  int holdMs_ = kHoldMs;
  int homeLoopLevel_ = -1;  // event-loop depth at which releases are handled
  bool handling_ = false;
};

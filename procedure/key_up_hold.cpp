#include "procedure/key_up_hold.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QThread>

KeyUpHold::KeyUpHold(QObject* parent, Handler handler)
    : QObject(parent), handler_(std::move(handler)) {
  setObjectName(QStringLiteral("keyUpHold"));
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &KeyUpHold::holdEnded);
}

bool KeyUpHold::blocked() const {
  if (QApplication::activeModalWidget()) return true;
  return homeLoopLevel_ >= 0 && QThread::currentThread()->loopLevel() > homeLoopLevel_;
}

void KeyUpHold::release(const QString& key) {
  if (handling_ || timer_.isActive() || !queue_.empty() || blocked()) {
    queue_.push_back(key);
    if (!timer_.isActive() && !handling_) holdEnded();
    return;
  }
  homeLoopLevel_ = QThread::currentThread()->loopLevel();
  handle(key);
}

void KeyUpHold::takeWaiting() {
  if (handling_ || blocked()) return;
  while (!queue_.empty()) {
    const QString key = queue_.front();
    queue_.pop_front();
    handle(key);
  }
}

void KeyUpHold::handle(const QString& key) {
  // A release taken by any path ends a wait for the modal window: the hold
  // that follows it must run its full time.
  stopWaitingForUnblock();
  handling_ = true;
  handler_(key);
  handling_ = false;
  timer_.start(holdMs_);
}

void KeyUpHold::holdEnded() {
  if (queue_.empty()) return;
  if (blocked()) {
    waitForUnblock();
    return;
  }
  const QString key = queue_.front();
  queue_.pop_front();
  handle(key);
}

void KeyUpHold::waitForUnblock() {
  if (unblockWatch_) return;
  // No timer runs while a modal window is open: the event loop reports each
  // of its turns, and at the first one outside any modal window or nested
  // loop the waiting releases go on.
  auto* dispatcher = QAbstractEventDispatcher::instance();
  auto check = [this] {
    if (blocked()) return;
    stopWaitingForUnblock();
    if (!timer_.isActive() && !handling_) timer_.start(0);
  };
  unblockWatch_ = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, check);
  awakeWatch_ = connect(dispatcher, &QAbstractEventDispatcher::awake, this, check);
}

void KeyUpHold::stopWaitingForUnblock() {
  disconnect(unblockWatch_);
  disconnect(awakeWatch_);
  unblockWatch_ = {};
  awakeWatch_ = {};
}

void KeyUpHold::finishHoldForTesting() {
  timer_.stop();
  holdEnded();
}

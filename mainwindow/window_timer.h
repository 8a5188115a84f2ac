#pragma once
// A timer owned by its window; it refers back to that window only weakly, so
// window and timer form no ownership cycle.

#include <QPointer>
#include <QTimer>
#include <QWidget>

class WindowTimer : public QTimer {
  Q_OBJECT

 public:
  explicit WindowTimer(QObject* parent = nullptr) : QTimer(parent) {}
  void setWindow(QWidget* window) { ownerWindow_ = window; }
  QWidget* Window() const { return ownerWindow_.data(); }
  int64_t index() const { return Index_; }
  void setIndex(int64_t value) { Index_ = value; }

 private:
  QPointer<QWidget> ownerWindow_;
  int64_t Index_ = 0;
};

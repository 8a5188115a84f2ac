#include "mainwindow/canvas.h"

#include <QPainter>

Canvas::Canvas(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void Canvas::setBackdrop(const QImage& picture) {
  backdrop_ = picture;
  update();
}

void Canvas::paintEvent(QPaintEvent* /*event*/) {
  QPainter g(this);
  if (!backdrop_.isNull()) g.drawImage(QPointF(0, 0), backdrop_);
  emit Paint(g);
}

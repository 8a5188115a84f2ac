/*
 * Builds blank and splash pictures for canvases, and paints a canvas with its backdrop first and
 * then whatever its window draws through the Paint signal, using the same painter.
 */
#include "mainwindow/canvas.h"

#include <QPainter>

#include "app/external_files.h"

QImage newPicture(int width, int height) {
  QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::white);
  return picture;
}

QImage splashPicture() {
  QImage picture = newPicture(550, 387);
  if (const QImage* splash = NewNewSplash()) {
    QPainter g(&picture);
    g.drawImage(QPoint(0, 0), *splash);
  }
  return picture;
}

Canvas::Canvas(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void Canvas::setBackdrop(const QImage& picture) {
  backdrop_ = picture;
  // update() only schedules a repaint, so the new backdrop shows on the next paint.
  update();
}

void Canvas::paintEvent(QPaintEvent* /*event*/) {
  QPainter g(this);
  if (!backdrop_.isNull()) g.drawImage(QPointF(0, 0), backdrop_);
  emit Paint(g);
}

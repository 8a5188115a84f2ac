#pragma once
// A canvas control: paints its backdrop picture, then lets its window paint
// over it through the Paint signal.

#include <QImage>
#include <QWidget>

class QPainter;

// A new picture as the framework makes one: 32 bits a pixel, opaque white.
QImage newPicture(int width, int height);
// The canvas picture before any step graph: 550 x 387 with the splash picture
// drawn at (0, 0) at its own size (plain white while the splash is missing).
QImage splashPicture();

class Canvas : public QWidget {
  Q_OBJECT

 public:
  explicit Canvas(QWidget* parent = nullptr);
  void setBackdrop(const QImage& picture);
  const QImage& backdrop() const { return backdrop_; }

 signals:
  // Raised inside paintEvent, after the backdrop is drawn.
  void Paint(QPainter& g);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage backdrop_;
};

#pragma once
// A canvas control: paints its backdrop picture, then lets its window paint
// over it through the Paint signal.

#include <QImage>
#include <QWidget>

class QPainter;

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

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QRadioButton>
#include <QRectF>
#include <vector>

#include "display/graph_geometry.h"
#include "mainwindow/canvas.h"
#include "mainwindow/window1.h"

namespace {

QColor toColor(orvane::Rgb c) { return QColor(c.r, c.g, c.b); }

void drawGraph(QPainter& g, const orvane::StepGraphGeometry& geo) {
  // Lines stay one crisp pixel wide, as on the canvas the graph was made for.
  g.setRenderHint(QPainter::Antialiasing, false);
  g.setPen(QColor(Qt::black));

  // The outline covers the picture's outermost pixels: a one-pixel pen draws
  // a QRectF's edge right and below, so the rectangle is one pixel smaller.
  g.drawRect(QRectF(0, 0, orvane::kGraphWidth - 1, orvane::kGraphHeight - 1));

  QFont labelFont(QStringLiteral("Arial"));
  labelFont.setPixelSize(8);
  // At 8 pixels smoothed digits come out grey and blurred; unsmoothed they
  // are read at a glance, in the pen colour like every other mark.
  labelFont.setStyleStrategy(QFont::NoAntialias);
  g.setFont(labelFont);
  // Dots are filled without an outline, so they stay 6 pixels across.
  const QColor ink(Qt::black);
  for (const auto& col : geo.columns) {
    g.setPen(Qt::NoPen);
    g.setBrush(ink);
    g.drawEllipse(QRectF(col.dotLeft, col.dotTop, 6, 6));
    g.setBrush(Qt::NoBrush);
    g.setPen(ink);
    g.drawText(QPointF(col.labelX, col.labelBaseline), QString::fromStdString(col.label));
  }
  for (const auto& col : geo.columns) {
    for (const auto& s : col.whiskers) g.drawLine(QLineF(s.x1, s.y1, s.x2, s.y2));
  }
  for (const auto& line : geo.guides) {
    g.setPen(toColor(line.colour));
    g.drawLine(QLineF(0, line.y, orvane::kGraphWidth, line.y));
  }
}

}  // namespace

void Window1::updategraph(int64_t n) {
  // The step handling always passes n = stepnum; below step 4 the canvas
  // keeps what it shows.
  if (stepnum <= 3 || n <= 3) return;

  std::vector<orvane::EstimationMethod> methodsOn;
  const QRadioButton* buttons[4] = {RadioButton1(), RadioButton2(), RadioButton3(), RadioButton4()};
  for (int m = 0; m < 4; ++m) {
    if (buttons[m] && buttons[m]->isChecked()) {
      methodsOn.push_back(static_cast<orvane::EstimationMethod>(m + 1));
    }
  }
  const auto geo = orvane::stepGraphGeometry(*this, n, methodsOn);

  QImage picture = newPicture(orvane::kGraphWidth, orvane::kGraphHeight);
  {
    QPainter g(&picture);
    drawGraph(g, geo);
  }
  p = picture;
  if (Canvas* canvas = Canvas1()) canvas->setBackdrop(p);
}

void Window1::Canvas1_Paint(QPainter& g) {
  if (!p.isNull()) g.drawImage(QPointF(0, 0), p);
}

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStringList>

#include "display/readout_text.h"
#include "engine/basic.h"
#include "mainwindow/window1.h"

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Every guide pop-up offers 0 % to 200 % and starts on its own row.
void fillGuidePopup(QComboBox* menu, int selected) {
  if (!menu) return;
  QStringList rows;
  rows.reserve(201);
  for (int64_t i = 0; i <= 200; ++i) rows << qs(orvane::guidePopupRow(i));
  menu->addItems(rows);
  menu->setCurrentIndex(selected);
}

}  // namespace

void Window1::updatescreen(double /*estimate*/, int64_t response, double lower, double upper) {
  QPlainTextEdit* log = EditField2();
  const QString old = log ? log->toPlainText() : QString();
  if (QLabel* next = StaticText4()) next->setText(qs(orvane::Format(orvane::Round(mysetting), "##0")));
  // The text area keeps each line as a paragraph: the carriage return that
  // ends a line becomes a paragraph break, and toPlainText() hands every line
  // back ending in a line feed, the one line end all text tools read.
  if (log) log->setPlainText(qs(orvane::logLine(stepnum, lastsetting, response, lower, upper)) + old);
}

void Window1::updateguides() {
  // Rows are computed for steps 4..51 only; the step arrays end at 51.
  if (stepnum <= 3 || stepnum > orvane::kStepBound) return;
  const auto k = static_cast<size_t>(stepnum);
  const double lowerCoefficient = orvane::tableAt(lre2, stepnum);
  const double upperCoefficient = orvane::tableAt(hre2, stepnum);
  struct Row {
    QComboBox* menu;
    QLabel* value;
    QLabel* interval;
  };
  const Row rows[3] = {{PopupMenu1(), StaticText7(), StaticText3()},
                       {PopupMenu2(), StaticText8(), StaticText23()},
                       {PopupMenu3(), StaticText9(), StaticText24()}};
  for (const Row& row : rows) {
    if (!row.menu) continue;
    const double fraction = row.menu->currentIndex() / 100.0;
    const auto text = orvane::guideRowText(fraction, estimate[k], lowerCoefficient, upperCoefficient);
    if (row.value) row.value->setText(qs(text.value));
    if (row.interval) row.interval->setText(qs(text.interval));
  }
}

void Window1::PopupMenu1_Open(QComboBox* menu) { fillGuidePopup(menu, 80); }
void Window1::PopupMenu2_Open(QComboBox* menu) { fillGuidePopup(menu, 100); }
void Window1::PopupMenu3_Open(QComboBox* menu) { fillGuidePopup(menu, 120); }
void Window1::PopupMenu1_Change() { updateguides(); }
void Window1::PopupMenu2_Change() { updateguides(); }
void Window1::PopupMenu3_Change() { updateguides(); }

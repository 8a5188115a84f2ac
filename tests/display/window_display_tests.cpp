// The display handlers on the real main window, with the procedure state
// written directly (no key releases), so they are checked on their own.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>

#include "display/graph_geometry.h"
#include "engine/basic.h"
#include "engine/procedure_state.h"
#include "mainwindow/canvas.h"
#include "mainwindow/window1.h"

using orvane::EstimationMethod;

// Readable QStrings in failure messages.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class DisplayWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    w = Window1::instance();
    ASSERT_NE(w, nullptr);
    w->filltables();
    w->RadioButton3()->setChecked(true);
    w->stepnum = 0;
    w->EditField2()->setPlainText(QString());
  }

  // Steps 1..last with estimate e(k) and the method's bounds, as the step
  // handling stores them; stepnum ends at last.
  template <class F>
  void run(int64_t last, F e, EstimationMethod m = EstimationMethod::Refinement) {
    for (int64_t k = 1; k <= last; ++k) {
      const auto ci = w->confidenceInterval(m, k, e(k));
      w->estimate[k] = e(k);
      w->lciarray[k] = ci.lower;
      w->uciarray[k] = ci.upper;
    }
    w->stepnum = last;
  }

  static QString rows(const QComboBox* menu) {
    QStringList all;
    for (int i = 0; i < menu->count(); ++i) all << menu->itemText(i);
    return all.join(',');
  }

  Window1* w = nullptr;
};

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);

}  // namespace

TEST_F(DisplayWindow, GraphPictureAtStepFour) {
  run(4, [](int64_t) { return 50.0; });
  w->updategraph(4);

  const QImage& p = w->p;
  ASSERT_EQ(p.size(), QSize(378, 198));
  EXPECT_EQ(p.format(), QImage::Format_ARGB32_Premultiplied);
  // The outline lies on the picture's outermost pixels.
  for (QPoint at : {QPoint(0, 50), QPoint(377, 50), QPoint(200, 0), QPoint(200, 197)}) {
    EXPECT_EQ(p.pixel(at), kBlack) << at.x() << "," << at.y();
  }
  EXPECT_EQ(p.pixel(1, 1), kWhite);
  EXPECT_EQ(p.pixel(376, 196), kWhite);
  // The dot beside its whisker, the whisker down to 189 and its tick.
  EXPECT_EQ(p.pixel(22, 99), kBlack);
  EXPECT_EQ(p.pixel(24, 150), kBlack);
  EXPECT_EQ(p.pixel(24, 188), kBlack);
  EXPECT_EQ(p.pixel(26, 189), kBlack);
  EXPECT_EQ(p.pixel(30, 99), kWhite);
  // Guide lines across the width in the stage colours (rows 151.01, 140.26, 127.66).
  EXPECT_EQ(p.pixel(200, 151), qRgb(255, 0, 0));
  EXPECT_EQ(p.pixel(200, 140), qRgb(255, 220, 56));
  EXPECT_EQ(p.pixel(200, 127), qRgb(0, 255, 0));
  EXPECT_EQ(p.pixel(200, 152), kWhite);

  // The picture is the canvas's backdrop and what its paint handler draws.
  EXPECT_EQ(w->Canvas1()->backdrop(), p);
  QImage painted(378, 198, QImage::Format_ARGB32_Premultiplied);
  painted.fill(Qt::blue);
  {
    QPainter g(&painted);
    w->Canvas1_Paint(g);
  }
  EXPECT_EQ(painted, p);
}

// The labels are read at a glance: their digits are drawn solid in the pen
// colour, with no smoothed grey edges.
TEST_F(DisplayWindow, LabelsAreSolidInThePenColour) {
  run(10, [](int64_t k) { return 40.0 + k; });
  w->updategraph(10);
  const QImage& p = w->p;
  for (int64_t i = 4; i <= 10; ++i) {
    SCOPED_TRACE(i);
    const int c = 12 * static_cast<int>(i - 2);
    // Between the upper whisker's start (y 85) and the dot (from y 96).
    int ink = 0;
    for (int y = 86; y <= 95; ++y) {
      for (int x = c - 6; x <= c + 6; ++x) {
        const QRgb px = p.pixel(x, y);
        EXPECT_TRUE(px == kBlack || px == kWhite) << x << "," << y << " is " << std::hex << px;
        ink += px == kBlack;
      }
    }
    EXPECT_GE(ink, 12);  // two digits' worth
  }
}

TEST_F(DisplayWindow, NoGraphBeforeStepFour) {
  QImage splash(550, 387, QImage::Format_ARGB32_Premultiplied);
  splash.fill(Qt::cyan);
  w->p = splash;
  const QImage backdrop = w->Canvas1()->backdrop();
  run(3, [](int64_t) { return 50.0; });
  w->updategraph(3);
  EXPECT_EQ(w->p, splash);
  EXPECT_EQ(w->Canvas1()->backdrop(), backdrop);
}

TEST_F(DisplayWindow, ColumnsFromStepThirtyFourDoNotShow) {
  run(34, [](int64_t) { return 50.0; });
  w->stepnum = 33;
  w->updategraph(33);
  const QImage at33 = w->p;
  w->stepnum = 34;
  w->updategraph(34);
  EXPECT_EQ(w->p, at33);
}

TEST_F(DisplayWindow, ZeroScaleDifferenceStillDraws) {
  run(6, [](int64_t k) { return k == 4 ? 0.0 : 50.0; });
  w->updategraph(6);
  ASSERT_EQ(w->p.size(), QSize(378, 198));
  EXPECT_EQ(w->p.pixel(22, 99), kBlack);  // step 4's dot
  EXPECT_EQ(w->p.pixel(24, 150), kWhite);  // no whisker without a scale
  EXPECT_EQ(w->p.pixel(200, 151), kWhite);
}

TEST_F(DisplayWindow, TwentyStepGraphPicture) {
  // A converging run, saved so the picture can be looked at.
  const double course[21] = {0,    49.75, 57.5, 53.2, 50.1, 51.7, 49.4, 50.3, 48.9, 49.6, 50.2,
                             49.1, 49.8,  50.4, 49.5, 49.9, 50.0, 49.7, 49.9, 50.1, 49.95};
  run(20, [&](int64_t k) { return course[k]; });
  for (int64_t k = 1; k <= 20; ++k) {
    w->stepnum = k;
    w->lastsetting = course[k - 1];
    w->mysetting = course[k];
    w->updategraph(k);
    w->updatescreen(course[k], k % 2, w->lciarray[k], w->uciarray[k]);
    w->updateguides();
  }
  ASSERT_TRUE(w->p.save(QDir::current().filePath("display_graph_step20.png")));
  ASSERT_TRUE(w->grab().save(QDir::current().filePath("display_window_step20.png")));
  // Twenty-minus-three columns of dots on the row.
  for (int64_t i = 4; i <= 20; ++i) EXPECT_EQ(w->p.pixel(12 * (i - 2) - 2, 99), kBlack) << i;
}

TEST_F(DisplayWindow, LogLinesNewestFirstAndNextOutput) {
  const double outputs[4] = {0, 50, 57.5, 53.2};
  for (int64_t k = 1; k <= 3; ++k) {
    w->stepnum = k;
    w->lastsetting = outputs[k];
    w->mysetting = k == 3 ? 100.5 : outputs[k] + 1;
    // The estimate argument is not what the readout shows: mysetting is.
    w->updatescreen(-1, k % 2, 45.5, 54.25);
  }
  EXPECT_EQ(w->StaticText4()->text(), "101");
  EXPECT_EQ(w->EditField2()->toPlainText(),
            "03  053.20  1.0   045.50  054.25\n"
            "02  057.50  0.0   045.50  054.25\n"
            "01  050.00  1.0   045.50  054.25\n");
}

TEST_F(DisplayWindow, GuidePopupsRowsAndSelections) {
  struct OpenCase {
    void (*open)(Window1*, QComboBox*);
    int selected;
  };
  const OpenCase cases[] = {
      {[](Window1* win, QComboBox* m) { win->PopupMenu1_Open(m); }, 80},
      {[](Window1* win, QComboBox* m) { win->PopupMenu2_Open(m); }, 100},
      {[](Window1* win, QComboBox* m) { win->PopupMenu3_Open(m); }, 120},
  };
  for (const OpenCase& c : cases) {
    const int selected = c.selected;
    QComboBox menu;
    c.open(w, &menu);
    ASSERT_EQ(menu.count(), 201);
    EXPECT_EQ(menu.itemText(0), "0%");
    EXPECT_EQ(menu.itemText(200), "200%");
    EXPECT_EQ(menu.currentIndex(), selected);
  }
  // The window's own pop-ups were filled when they were made.
  QComboBox reference;
  w->PopupMenu1_Open(&reference);
  for (QComboBox* menu : {w->PopupMenu1(), w->PopupMenu2(), w->PopupMenu3()}) {
    EXPECT_EQ(rows(menu), rows(&reference)) << menu->objectName().toStdString();
  }
}

TEST_F(DisplayWindow, GuideRowsAtStepTen) {
  w->PopupMenu1()->setCurrentIndex(80);
  w->PopupMenu2()->setCurrentIndex(100);
  w->PopupMenu3()->setCurrentIndex(120);
  run(10, [](int64_t) { return 50.0; });
  w->updateguides();
  EXPECT_EQ(w->StaticText7()->text(), "40.00");
  EXPECT_EQ(w->StaticText8()->text(), "50.00");
  EXPECT_EQ(w->StaticText9()->text(), "60.00");
  EXPECT_EQ(w->StaticText23()->text(), "CI: 46.60 - 53.26");
  // Range20To80's tables, although Refinement is the method on.
  EXPECT_EQ(w->StaticText3()->text(), "CI: 37.28 - 42.61");
  EXPECT_EQ(w->StaticText24()->text(), "CI: 55.92 - 63.91");
}

TEST_F(DisplayWindow, GuideRowsEdgeSelectionsAndSteps) {
  struct Case {
    int64_t step;
    double e;
    int selection;
    const char* value;
    const char* interval;
  };
  const Case cases[] = {
      {10, 50, 0, "00.00", "CI: 00.00 - 00.00"},
      {10, 100, 120, "120.00", "CI: 111.84 - 127.82"},
      {51, 47.5, 100, "47.50", "CI: 47.50 - 47.50"},  // no coefficients at step 51
  };
  for (const auto& c : cases) {
    {
      const QSignalBlocker quiet(w->PopupMenu2());
      w->PopupMenu2()->setCurrentIndex(c.selection);
    }
    run(c.step, [&](int64_t) { return c.e; });
    w->updateguides();
    EXPECT_EQ(w->StaticText8()->text(), c.value) << c.step;
    EXPECT_EQ(w->StaticText23()->text(), c.interval) << c.step;
  }
}

TEST_F(DisplayWindow, GuideRowsUntouchedOutsideStepsFourToFiftyOne) {
  run(51, [](int64_t) { return 50.0; });
  for (int64_t step : {0, 3, 52, 1000}) {
    w->StaticText7()->setText("00");
    w->StaticText3()->setText("CI: 00-00");
    w->stepnum = step;
    w->updateguides();
    EXPECT_EQ(w->StaticText7()->text(), "00") << step;
    EXPECT_EQ(w->StaticText3()->text(), "CI: 00-00") << step;
  }
}

TEST_F(DisplayWindow, PopupChangeRewritesAllThreeRows) {
  run(20, [](int64_t k) { return k == 20 ? 47.0 : 50.0; });
  for (QLabel* l : {w->StaticText7(), w->StaticText8(), w->StaticText9(), w->StaticText3(),
                    w->StaticText23(), w->StaticText24()}) {
    l->setText("x");
  }
  {
    const QSignalBlocker quiet(w->PopupMenu1());
    w->PopupMenu1()->setCurrentIndex(50);
  }
  w->PopupMenu1_Change();
  EXPECT_EQ(w->StaticText7()->text(), "23.50");
  EXPECT_NE(w->StaticText3()->text(), "x");
  EXPECT_EQ(w->StaticText8()->text().toStdString(),
            orvane::Format(47.0 * (w->PopupMenu2()->currentIndex() / 100.0), "#00.00"));
  EXPECT_NE(w->StaticText23()->text(), "x");
  EXPECT_NE(w->StaticText9()->text(), "x");
  EXPECT_NE(w->StaticText24()->text(), "x");

  // Choosing a row in the window's pop-up runs the same handler.
  w->PopupMenu3()->setCurrentIndex(10);
  EXPECT_EQ(w->StaticText9()->text(), "04.70");
}

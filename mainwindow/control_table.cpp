/*
 * Turns the rows of a control table into Qt widgets or a window timer. createControls walks the
 * table in order; for each row, createControl makes the object through makeWidget, names it, runs
 * the window's beforeProperties step, applies geometry, font and enabled and visible state, and
 * then runs bindEvents. A row's geometry is in window coordinates and is shifted into a named
 * group box's coordinates when it has one. Tab order is chained in creation order within each
 * parent.
 */
#include "mainwindow/control_table.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "mainwindow/canvas.h"
#include "mainwindow/plain_text_area.h"
#include "mainwindow/window_timer.h"

QFont fontFor(const FontSpec& spec) {
  QFont f = QApplication::font();
  const QString family = QString::fromUtf8(spec.family ? spec.family : "");
  // A null family reads as empty, and an empty or "System" family keeps the application font's
  // family.
  if (!family.isEmpty() && family != QLatin1String("System")) f.setFamily(family);
  // Size 0 or below keeps the application font's size; a positive size is in pixels, not points.
  if (spec.size > 0) f.setPixelSize(spec.size);
  f.setBold(spec.bold);
  f.setItalic(spec.italic);
  f.setUnderline(spec.underline);
  return f;
}

namespace {

QWidget* makeWidget(const ControlSpec& s, QWidget* parent) {
  const QString text = QString::fromUtf8(s.text ? s.text : "");
  switch (s.kind) {
    case ControlKind::PushButton: {
      auto* b = new QPushButton(text, parent);
      // A button never becomes default just by taking focus; only the row marked isDefault is.
      b->setAutoDefault(false);
      b->setDefault(s.isDefault);
      return b;
    }
    case ControlKind::Label: {
      auto* l = new QLabel(text, parent);
      l->setAlignment(s.alignment);
      l->setWordWrap(s.multiline);
      l->setAutoFillBackground(false);
      return l;
    }
    case ControlKind::TextField: {
      auto* e = new QLineEdit(text, parent);
      e->setReadOnly(s.readOnly);
      return e;
    }
    case ControlKind::TextArea: {
      auto* a = new PlainTextArea(text, parent);
      a->setReadOnly(s.readOnly);
      a->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      a->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      a->setTabChangesFocus(true);
      return a;
    }
    case ControlKind::PopupMenu:
      return new QComboBox(parent);
    case ControlKind::RadioButton: {
      auto* r = new QRadioButton(text, parent);
      r->setChecked(s.value != 0);
      return r;
    }
    case ControlKind::CheckBox: {
      auto* c = new QCheckBox(text, parent);
      c->setChecked(s.value != 0);
      return c;
    }
    case ControlKind::Slider: {
      auto* sl = new QSlider(Qt::Horizontal, parent);
      sl->setRange(0, 100);
      sl->setSingleStep(1);
      sl->setPageStep(20);
      // With tracking off, valueChanged fires when the handle is released, not during the drag.
      sl->setTracking(false);
      sl->setValue(s.value);
      return sl;
    }
    case ControlKind::GroupBox:
      return new QGroupBox(text, parent);
    case ControlKind::Canvas:
      return new Canvas(parent);
    case ControlKind::Timer:
      // Timers never reach this point, because createControl builds them before it calls
      // makeWidget.
      return nullptr;
  }
  return nullptr;
}

}  // namespace

QObject* createControl(QWidget* window, const ControlSpec& s) { return createControl(window, s, {}); }

QObject* createControl(QWidget* window, const ControlSpec& s, const ControlSteps& steps) {
  const QString name = QString::fromUtf8(s.name);
  if (s.kind == ControlKind::Timer) {
    auto* t = new WindowTimer(window);
    t->setObjectName(name);
    if (steps.beforeProperties) steps.beforeProperties(t, s);
    // Controls may stand on a content widget; the timer belongs to the window itself.
    t->setWindow(window->window());
    t->setInterval(s.value);
    if (steps.bindEvents) steps.bindEvents(t, s);
    return t;
  }
  QWidget* parent = window;
  QPoint origin(0, 0);
  if (s.parent) {
    // A parent name that matches no descendant leaves the control on the window itself, with
    // origin (0, 0).
    if (auto* box = window->findChild<QWidget*>(QString::fromUtf8(s.parent))) {
      parent = box;
      origin = box->mapTo(window, QPoint(0, 0));
    }
  }
  QWidget* w = makeWidget(s, parent);
  w->setObjectName(name);
  if (steps.beforeProperties) steps.beforeProperties(w, s);
  // Example: a box at (400, 100) in the window and a row at (410, 130) put the control at (10, 30)
  // inside the box.
  w->setGeometry(s.left - origin.x(), s.top - origin.y(), s.width, s.height);
  w->setFont(fontFor(s.font));
  w->setEnabled(s.enabled);
  // Only hiding is applied; a child left visible is shown together with its parent.
  if (!s.visible) w->setVisible(false);
  if (steps.bindEvents) steps.bindEvents(w, s);
  return w;
}

void createControls(QWidget* window, std::span<const ControlSpec> table) { createControls(window, table, {}); }

void createControls(QWidget* window, std::span<const ControlSpec> table, const ControlSteps& steps) {
  QMap<QWidget*, QWidget*> lastInParent;
  for (const ControlSpec& s : table) {
    auto* w = qobject_cast<QWidget*>(createControl(window, s, steps));
    // Timers come back as non-widgets and take no part in the tab order.
    if (!w) continue;
    QWidget* parent = w->parentWidget();
    // lastInParent keeps the last widget made under each parent; the first widget under a parent
    // has no predecessor and starts that parent's chain.
    if (QWidget* prev = lastInParent.value(parent, nullptr)) QWidget::setTabOrder(prev, w);
    lastInParent[parent] = w;
  }
}

// Build-time generator of the program's own sound and picture files:
//   make_resources <output folder>
// writes click.wav, ding2.wav and NewNewSplash.pct (PNG data) there.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

constexpr int kRate = 44100;

void put16(QByteArray& out, quint16 v) {
  char b[2];
  qToLittleEndian(v, b);
  out.append(b, 2);
}
void put32(QByteArray& out, quint32 v) {
  char b[4];
  qToLittleEndian(v, b);
  out.append(b, 4);
}

// Writes `bytes` as the file at `path`, checking that every byte reached it:
// a full disk often shows only at the final flush. A file cut short is
// removed, so that the next build makes it again.
bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  const bool opened = f.open(QIODevice::WriteOnly);
  bool ok = opened && f.write(bytes) == bytes.size() && f.flush();
  if (ok) {
    f.close();
    ok = f.error() == QFileDevice::NoError;
  }
  if (!ok) {
    const QString why = f.errorString();  // before close() forgets it
    f.close();
    if (opened) f.remove();
    std::fprintf(stderr, "make_resources: could not write %s: %s\n", qPrintable(path), qPrintable(why));
  }
  return ok;
}

// 16-bit PCM mono; samples in -1..1, scaled so the loudest one reaches `peak`.
bool writeWav(const QString& path, std::vector<double> samples, double peak) {
  double most = 0;
  for (double s : samples) most = std::max(most, std::abs(s));
  const double gain = most > 0 ? peak / most : 0;
  QByteArray data;
  for (double s : samples) put16(data, quint16(qint16(std::lround(s * gain * 32767))));
  QByteArray out("RIFF");
  put32(out, quint32(36 + data.size()));
  out.append("WAVEfmt ");
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, kRate);
  put32(out, kRate * 2);
  put16(out, 2);
  put16(out, 16);
  out.append("data");
  put32(out, quint32(data.size()));
  out.append(data);
  return writeFile(path, out);
}

// A short, crisp tick: a noise burst with two damped resonances, about 25 ms.
std::vector<double> click() {
  const int n = kRate * 25 / 1000;
  std::vector<double> s(n);
  uint32_t seed = 12345;
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / kRate;
    seed = seed * 1664525u + 1013904223u;
    const double noise = double(seed >> 8) / double(1u << 24) * 2 - 1;
    const double body = std::sin(2 * std::numbers::pi * 3200 * t) + 0.6 * std::sin(2 * std::numbers::pi * 1250 * t);
    const double attack = std::min(1.0, t / 0.0003);
    s[i] = attack * (0.5 * noise * std::exp(-t / 0.0012) + body * std::exp(-t / 0.004));
  }
  return s;
}

// A clear bell: a few inharmonic partials, each decaying on its own, about 1.2 s.
std::vector<double> ding() {
  struct Partial {
    double ratio, amplitude, decay;
  };
  const Partial partials[] = {
      {1.0, 1.0, 0.45}, {2.0, 0.5, 0.30}, {2.76, 0.35, 0.22}, {4.07, 0.18, 0.12}, {5.40, 0.10, 0.08}};
  const double base = 1046.5;
  const int n = kRate * 12 / 10;
  std::vector<double> s(n);
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / kRate;
    double v = 0;
    for (const Partial& p : partials)
      v += p.amplitude * std::exp(-t / p.decay) * std::sin(2 * std::numbers::pi * base * p.ratio * t);
    const double attack = std::min(1.0, t / 0.002);
    const double tail = std::min(1.0, (n - 1 - i) / (0.05 * kRate));  // no click at the end
    s[i] = v * attack * tail;
  }
  return s;
}

// The splash picture: the program's name and a subtitle over a faint
// response curve, sized for the main window's canvas.
QImage splash() {
  QImage img(378, 198, QImage::Format_ARGB32);
  img.fill(QColor(248, 250, 253));
  QPainter g(&img);
  g.setRenderHint(QPainter::Antialiasing);
  g.setRenderHint(QPainter::TextAntialiasing);

  QPainterPath curve;
  for (int x = 0; x <= 378; x += 2) {
    const double y = 170 - 130 / (1 + std::exp(-(x - 189) / 28.0));
    x == 0 ? curve.moveTo(x, y) : curve.lineTo(x, y);
  }
  g.setPen(QPen(QColor(214, 226, 240), 6, Qt::SolidLine, Qt::RoundCap));
  g.drawPath(curve);

  g.setPen(QPen(QColor(200, 210, 222), 1));
  g.drawRect(QRectF(0.5, 0.5, 377, 197));

  QFont title(QStringLiteral("Liberation Sans"));
  title.setPixelSize(54);
  title.setBold(true);
  g.setFont(title);
  g.setPen(QColor(28, 52, 92));
  g.drawText(QRect(0, 42, 378, 70), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Orvane"));

  QFont subtitle(QStringLiteral("Liberation Sans"));
  subtitle.setPixelSize(15);
  g.setFont(subtitle);
  g.setPen(QColor(84, 98, 120));
  g.drawText(QRect(0, 112, 378, 24), Qt::AlignHCenter | Qt::AlignVCenter,
             QStringLiteral("Adaptive motor threshold estimation"));
  g.end();
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_resources <output folder>\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!QDir().mkpath(out.path())) {
    std::fprintf(stderr, "make_resources: could not make the folder %s\n", argv[1]);
    return 1;
  }
  bool ok = writeWav(out.filePath(QStringLiteral("click.wav")), click(), 0.8);
  ok = writeWav(out.filePath(QStringLiteral("ding2.wav")), ding(), 0.7) && ok;
  // PNG data under the name the program asks for; readers go by content.
  QByteArray png;
  QBuffer buffer(&png);
  ok = buffer.open(QIODevice::WriteOnly) && splash().save(&buffer, "PNG") &&
       writeFile(out.filePath(QStringLiteral("NewNewSplash.pct")), png) && ok;
  return ok ? 0 : 1;
}

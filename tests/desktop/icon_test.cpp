// SPDX-License-Identifier: GPL-3.0-or-later
// The icon theme's pictures against the window icon they stand for: the PNG is the same 32 x 32
// picture, and the scalable SVG draws the same design on the same grid.
#include <cstdlib>

#include <QImage>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <QTest>

namespace {

QImage Load(const char* path, const char* format) {
  QImage image(QString::fromLocal8Bit(path), format);
  return image.convertToFormat(QImage::Format_ARGB32);
}

// A pixel counts as different when any channel, alpha included, is off by more than a quarter.
bool Differs(QRgb a, QRgb b) {
  const auto off = [](int x, int y) { return std::abs(x - y) > 64; };
  return off(qAlpha(a), qAlpha(b)) ||
         (qAlpha(a) > 0 && qAlpha(b) > 0 &&
          (off(qRed(a), qRed(b)) || off(qGreen(a), qGreen(b)) || off(qBlue(a), qBlue(b))));
}

}  // namespace

class IconTest : public QObject {
  Q_OBJECT

 private slots:
  void pngIsTheWindowIcon() {
    const QImage xpm = Load(VD_ICON_XPM, "XPM");
    const QImage png = Load(VD_ICON_PNG, "PNG");
    QCOMPARE(xpm.size(), QSize(32, 32));
    QCOMPARE(png.size(), xpm.size());
    QSet<QRgb> colours;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        colours.insert(xpm.pixel(x, y));
        if (png.pixel(x, y) != xpm.pixel(x, y)) {
          QFAIL(qPrintable(QStringLiteral("pixel %1,%2 differs").arg(x).arg(y)));
        }
      }
    }
    QVERIFY2(colours.size() <= 16, "more than 16 colours");
  }

  // Rendered at 32 x 32 the drawing is the pixel picture, up to the smoothing of the arrow head's
  // slanted edges.
  void svgDrawsTheSameDesign() {
    const QImage xpm = Load(VD_ICON_XPM, "XPM");
    QSvgRenderer svg(QStringLiteral(VD_ICON_SVG));
    QVERIFY(svg.isValid());
    QCOMPARE(svg.defaultSize(), QSize(32, 32));
    QImage rendered(32, 32, QImage::Format_ARGB32);
    rendered.fill(Qt::transparent);
    QPainter painter(&rendered);
    svg.render(&painter);
    painter.end();
    QStringList different;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        if (Differs(rendered.pixel(x, y), xpm.pixel(x, y))) {
          different << QStringLiteral("%1,%2").arg(x).arg(y);
        }
      }
    }
    QVERIFY2(different.isEmpty(), qPrintable(different.join(' ')));
  }
};

QTEST_GUILESS_MAIN(IconTest)
#include "icon_test.moc"

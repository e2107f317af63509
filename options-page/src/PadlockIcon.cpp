/*
 * Supplies the padlock icon, from the icon theme if it has one and otherwise painted at several
 * sizes. All measures are fractions of the size, so each pixmap has the same shape.
 */
#include "PadlockIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zepprtoptions {
namespace {

QPixmap DrawPadlock(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  // The shackle, then the body over its feet.
  QPen shackle(QColor(70, 70, 70), s * 0.12, Qt::SolidLine, Qt::RoundCap);
  painter.setPen(shackle);
  painter.setBrush(Qt::NoBrush);
  const QRectF arc(s * 0.28, s * 0.08, s * 0.44, s * 0.5);
  // Qt counts angles in sixteenths of a degree, so this is the upper half circle. At size 100 its
  // ends lie at height 33, where the two straight legs begin.
  painter.drawArc(arc, 0, 180 * 16);
  painter.drawLine(QPointF(s * 0.28, s * 0.33), QPointF(s * 0.28, s * 0.48));
  painter.drawLine(QPointF(s * 0.72, s * 0.33), QPointF(s * 0.72, s * 0.48));
  painter.setPen(QPen(QColor(120, 80, 0), s * 0.04));
  painter.setBrush(QColor(230, 170, 30));
  // Painted after the shackle, so that it covers the feet: at size 100 the legs end at 48 and the
  // body starts at 44.
  painter.drawRoundedRect(QRectF(s * 0.16, s * 0.44, s * 0.68, s * 0.5), s * 0.08, s * 0.08);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(90, 60, 0));
  painter.drawEllipse(QPointF(s * 0.5, s * 0.64), s * 0.07, s * 0.07);
  painter.drawRect(QRectF(s * 0.47, s * 0.66, s * 0.06, s * 0.16));
  return pixmap;
}

}  // namespace

QIcon PadlockIcon() {
  const QIcon themed = QIcon::fromTheme(QStringLiteral("object-locked"));
  if (!themed.isNull()) return themed;
  QIcon icon;
  // One pixmap for each size, so that common sizes need no scaling.
  for (int size : {16, 22, 24, 32, 44, 48, 64, 96}) icon.addPixmap(DrawPadlock(size));
  return icon;
}

}  // namespace zepprtoptions

#include "panel/ui/option_click_demo.h"

#include <QDateTime>
#include <QPainter>

#include "icons/app_icon.h"
#include "panel/option_click_frame.h"
#include "panel/ui/welcome_paint.h"

namespace kestrelle {

namespace {

namespace DemoLayout = OptionClick::Layout;

// 30 frames a second: the cursor and the key cap move slowly enough that the display's own rate
// (1.9 % of a core while shown) buys nothing the eye sees.
constexpr int kFrameMs = 33;

double systemSeconds() {
  // The Mac's reference date, 2001-01-01; a whole number of cycles after the Unix epoch anyway.
  constexpr qint64 referenceMs = 978'307'200'000;
  return double(QDateTime::currentMSecsSinceEpoch() - referenceMs) / 1000.0;
}

std::function<double()> defaultClock() {
  bool frozen = false;
  const double at = qEnvironmentVariable("KESTRELLE_DEMO_TIME").toDouble(&frozen);
  if (frozen) return [at] { return at; };
  return systemSeconds;
}

// Everything that decides the picture, so equal keys draw equal pictures.
QByteArray pictureKey(const OptionClick::Frame& f) {
  return QByteArray::number(f.holding) + QByteArray::number(f.clicking) +
         QByteArray::number(f.lineShown) + ' ' + QByteArray::number(f.cursorOffset, 'g', 6) + ' ' +
         QByteArray::number(f.fade, 'g', 6);
}

}  // namespace

OptionClickDemo::OptionClickDemo(QWidget* parent) : QWidget(parent), clock_(defaultClock()) {
  setFixedSize(sizeHint());
  ticker_.setInterval(kFrameMs);
  ticker_.setTimerType(Qt::PreciseTimer);
  connect(&ticker_, &QTimer::timeout, this, &OptionClickDemo::tick);
}

QSize OptionClickDemo::sizeHint() const {
  return QSize(int(DemoLayout::width), int(DemoLayout::height));
}

void OptionClickDemo::setClock(std::function<double()> clock) {
  clock_ = std::move(clock);
  update();
}

void OptionClickDemo::setOpacity(double opacity) {
  if (opacity == opacity_) return;
  opacity_ = opacity;
  update();
}

void OptionClickDemo::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  lastPicture_.clear();
  ticker_.start();
}

void OptionClickDemo::hideEvent(QHideEvent* event) {
  ticker_.stop();
  QWidget::hideEvent(event);
}

void OptionClickDemo::tick() {
  // Between the moves of one cycle the picture stands still for seconds at a time.
  const QByteArray key = pictureKey(OptionClick::frame(clock_()));
  if (key == lastPicture_) return;
  update();
}

void OptionClickDemo::paintEvent(QPaintEvent*) {
  ++paints_;
  const double seconds = clock_();
  lastPicture_ = pictureKey(OptionClick::frame(seconds));
  QPainter p(this);
  if (opacity_ >= 1) {
    paintPicture(p, seconds);
    return;
  }
  // Dimmed as one picture, as the eye expects: shapes that overlap do not show through.
  const qreal ratio = devicePixelRatioF();
  QPixmap layer(size() * ratio);
  layer.setDevicePixelRatio(ratio);
  layer.fill(Qt::transparent);
  {
    QPainter lp(&layer);
    paintPicture(lp, seconds);
  }
  p.setOpacity(opacity_);
  p.drawPixmap(0, 0, layer);
}

void OptionClickDemo::setKey(const QString& symbol, const QString& name) {
  keySymbol_ = symbol;
  keyName_ = name;
  lastPicture_.clear();
  update();
}

void OptionClickDemo::paintPicture(QPainter& p, double seconds) const {
  const OptionClick::Frame f = OptionClick::frame(seconds);
  const QPalette& pal = palette();
  p.setRenderHint(QPainter::Antialiasing);

  // The key cap. Outlines sit on half pixels so that a 1-point line covers one row of pixels.
  const QRectF cap = DemoLayout::keyCap(f.holding);
  QColor capOutline = WelcomePaint::secondary(pal);
  capOutline.setAlphaF(capOutline.alphaF() * 0.4f);
  p.setPen(QPen(capOutline, 1));
  p.setBrush(f.holding ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
  p.drawRoundedRect(cap.adjusted(0.5, 0.5, -0.5, -0.5), DemoLayout::keyRadius,
                    DemoLayout::keyRadius);

  const QFont glyphFont = WelcomePaint::pixelFont(font(), 17, QFont::Medium);
  const QFont labelFont = WelcomePaint::pixelFont(font(), 8, QFont::Normal);
  const QFontMetricsF glyphMetrics(glyphFont);
  const QFontMetricsF labelMetrics(labelFont);
  const double column = glyphMetrics.height() + 1 + labelMetrics.height();
  const double top = cap.top() + (cap.height() - column) / 2;
  p.setPen(f.holding ? QColor(Qt::white) : pal.color(QPalette::WindowText));
  if (keySymbol_.isEmpty()) {
    p.setFont(WelcomePaint::pixelFont(font(), 13, QFont::Medium));
    p.drawText(cap, Qt::AlignCenter, keyName_);
  } else {
    p.setFont(glyphFont);
    p.drawText(QRectF(cap.left(), top, cap.width(), glyphMetrics.height()), Qt::AlignCenter,
               keySymbol_);
    p.setFont(labelFont);
    p.drawText(
        QRectF(cap.left(), top + glyphMetrics.height() + 1, cap.width(), labelMetrics.height()),
        Qt::AlignCenter, keyName_);
  }

  // The piece of Dock.
  const QRectF strip = DemoLayout::strip();
  QColor stripOutline = WelcomePaint::secondary(pal);
  stripOutline.setAlphaF(stripOutline.alphaF() * 0.3f);
  p.setPen(QPen(stripOutline, 1));
  p.setBrush(QColor::fromRgbF(0.09f, 0.09f, 0.09f));
  p.drawRoundedRect(strip.adjusted(0.5, 0.5, -0.5, -0.5), DemoLayout::stripRadius,
                    DemoLayout::stripRadius);
  AppIcon::paint(p, DemoLayout::firstIcon(), QStringLiteral("/System/Applications/Mail.app"));
  AppIcon::paint(p, DemoLayout::secondIcon(), QStringLiteral("/System/Applications/Calendar.app"));

  p.setPen(Qt::NoPen);
  if (f.lineShown) {
    p.setOpacity(f.fade);
    p.setBrush(Qt::white);
    const QRectF line = DemoLayout::line();
    p.drawRoundedRect(line, line.width() / 2, line.width() / 2);
  } else if (f.holding) {
    p.setOpacity(0.85);
    p.setBrush(Qt::white);
    p.drawEllipse(DemoLayout::dot());
  }

  // The pointer, pressed smaller about its top-left corner while it clicks.
  p.save();
  p.setOpacity(f.fade);
  p.translate(DemoLayout::cursor(f));
  if (f.clicking) p.scale(DemoLayout::clickScale, DemoLayout::clickScale);
  WelcomePaint::cursorArrow(p, DemoLayout::cursorTip, 17);
  p.restore();
}

}  // namespace kestrelle

/*
 * Builds one numbered row of the welcome window and keeps it in step with a Welcome::Step.
 * WelcomeStep::apply is the way in: it hands the state to the badge and the texts to the title and
 * detail, then works out one opacity for the row. That opacity is passed to the parts, which apply
 * it in their own ways: the badge through its painter, the texts through their colour's alpha, the
 * content through a callback. StepBadge animates between two faces, while DetailText lays out its
 * sentence in a QTextDocument that it refills on each change.
 */
#include "panel/ui/welcome_step.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextCursor>
#include <QTextObjectInterface>
#include <QVBoxLayout>
#include <cmath>

#include "panel/ui/welcome_paint.h"

namespace kestrelle {

namespace {

// Ties the symbol's character format to the handler registered in DetailText; both places must use
// the same number.
constexpr int kSymbolFormat = QTextFormat::UserObject + 1;
// Carries the colour inside the format, since the handler is given no other link to the widget.
constexpr int kSymbolColour = QTextFormat::UserProperty + 1;

// The menu-bar icon as a character of the text: as wide as a letter, standing on the baseline
// and as tall as a capital, so it reads as part of the sentence at every size.
class SymbolObject : public QObject, public QTextObjectInterface {
  Q_OBJECT
  Q_INTERFACES(QTextObjectInterface)
 public:
  using QObject::QObject;
  // The height is the font's full ascent, not the bar's own height, so the symbol asks for no more
  // room above the baseline than the letters around it.
  QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat& format) override {
    const QFontMetricsF m(format.toCharFormat().font());
    return QSizeF(m.horizontalAdvance(QLatin1Char('n')), m.ascent());
  }
  void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                  const QTextFormat& format) override {
    const QFontMetricsF m(format.toCharFormat().font());
    // The object's box stands on the baseline, so its bottom edge serves as the bar's foot.
    WelcomePaint::powerOn(*painter, rect, rect.bottom(), m.capHeight(),
                          format.property(kSymbolColour).value<QColor>());
  }
};

}  // namespace

StepBadge::StepBadge(int number, QWidget* parent) : QWidget(parent), number_(number) {
  setFixedSize(sizeHint());
  fade_.setStartValue(0.0);
  fade_.setEndValue(1.0);
  fade_.setDuration(250);
  fade_.setEasingCurve(QEasingCurve::InOutQuad);
  // The animated value is not passed on here; paintEvent reads it from fade_.
  connect(&fade_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

QSize StepBadge::sizeHint() const {
  const int side = int(Welcome::badgeSize);
  return QSize(side, side);
}

void StepBadge::setState(State state) {
  // A refresh that repeats the state must not restart the fade.
  if (state == state_) return;
  previous_ = state_;
  state_ = state;
  // Off screen there is nothing to watch: settle at once and run no animation.
  if (isVisible()) {
    // start() does nothing on a running animation, so a change in mid-fade has to stop it first to
    // begin again from 0.
    fade_.stop();
    fade_.start();
  }
  update();
}

void StepBadge::setOpacity(double opacity) {
  opacity_ = opacity;
  update();
}

QColor StepBadge::fill() const {
  return fillOf(state_);
}

QColor StepBadge::fillOf(State state) const {
  switch (state) {
    case State::Done:
      return WelcomePaint::green();
    case State::Active:
      return palette().color(QPalette::Highlight);
    case State::Idle:
      break;
  }
  QColor c = WelcomePaint::secondary(palette());
  // Idle is fainter than secondary text: 0.5 × 0.35 gives an alpha of 0.175.
  c.setAlphaF(c.alphaF() * 0.35f);
  return c;
}

void StepBadge::paintFace(QPainter& p, State state, double opacity) const {
  // Fade and dimming multiply: halfway through a fade in a step at 0.5, the new face is drawn at
  // 0.25. setOpacity replaces the painter's value, so two faces painted in a row don't add up.
  p.setOpacity(opacity * opacity_);
  p.setPen(Qt::NoPen);
  p.setBrush(fillOf(state));
  p.drawEllipse(QRectF(rect()));
  if (state == State::Done) {
    // The check mark of a 12-point bold symbol: about 11 points wide.
    const QRectF box(QRectF(rect()).center() - QPointF(5.5, 5), QSizeF(11, 10));
    WelcomePaint::checkmark(p, box, Qt::white, 2.2);
  } else {
    p.setPen(Qt::white);
    p.setFont(WelcomePaint::pixelFont(font(), 13, QFont::DemiBold));
    p.drawText(QRectF(rect()), Qt::AlignCenter, QString::number(number_));
  }
}

void StepBadge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A fade that isn't running counts as finished, which lets a badge changed while hidden show its
  // new state at once.
  const double t =
      fade_.state() == QAbstractAnimation::Running ? fade_.currentValue().toDouble() : 1.0;
  // The new face grows over the old one, so the badge stays solid while it changes.
  if (t < 1.0) paintFace(p, previous_, 1.0);
  paintFace(p, state_, t);
}

DetailText::DetailText(QWidget* parent) : QWidget(parent) {
  document_.setDocumentMargin(0);
  document_.setUndoRedoEnabled(false);
  // The handler is a child of this widget, and children are deleted after the members, so it
  // outlives the document that refers to it.
  document_.documentLayout()->registerHandler(kSymbolFormat, new SymbolObject(this));
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void DetailText::setText(const QString& text, qsizetype symbolAt) {
  text_ = text;
  symbolAt_ = symbolAt;
  rebuild();
}

void DetailText::setOpacity(double opacity) {
  opacity_ = opacity;
  rebuild();
}

// Refills the document from text_, symbolAt_, opacity_, the font and the palette. Colour and font
// are baked into the formats, so a change to one of these has to come through here to show. At a
// step opacity of 0.5 the text's alpha becomes 0.5 × 0.5 = 0.25.
void DetailText::rebuild() {
  QColor colour = WelcomePaint::secondary(palette());
  colour.setAlphaF(colour.alphaF() * float(opacity_));
  document_.clear();
  document_.setDefaultFont(font());
  QTextCursor cursor(&document_);
  QTextCharFormat plain;
  plain.setForeground(colour);
  // Set explicitly because SymbolObject measures and draws with the font it finds in the format.
  plain.setFont(font());
  if (symbolAt_ < 0) {
    cursor.insertText(text_, plain);
  } else {
    // The symbol goes in between two characters and replaces none: with an index of 6, the first
    // six characters come before it and the rest after.
    cursor.insertText(text_.left(symbolAt_), plain);
    QTextCharFormat symbol = plain;
    symbol.setObjectType(kSymbolFormat);
    symbol.setProperty(kSymbolColour, colour);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), symbol);
    cursor.insertText(text_.mid(symbolAt_), plain);
  }
  updateGeometry();
  update();
}

// Sets the wrapping width on the shared document and leaves it there, as sizeHint does. Rounding
// up keeps a fractional last line from being cut.
int DetailText::heightForWidth(int width) const {
  document_.setTextWidth(width);
  return int(std::ceil(document_.size().height()));
}

QSize DetailText::sizeHint() const {
  // Wide as one line would be, so a layout offers it the room it has and wraps from there.
  document_.setTextWidth(-1);
  const QSizeF ideal = document_.size();
  return QSize(int(std::ceil(ideal.width())), int(std::ceil(ideal.height())));
}

QSize DetailText::minimumSizeHint() const {
  // No minimum width, so the text never keeps a layout from narrowing; it wraps instead.
  return QSize(0, fontMetrics().height());
}

void DetailText::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Size queries may have left another width in the document, so it is set again before drawing.
  document_.setTextWidth(width());
  document_.drawContents(&p);
}

void DetailText::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) rebuild();
  QWidget::changeEvent(event);
}

WelcomeStep::WelcomeStep(int number, QWidget* content, std::function<void(double)> dimContent,
                         QWidget* parent)
    : QWidget(parent),
      badge_(new StepBadge(number)),
      title_(new QLabel),
      detail_(new DetailText),
      content_(content),
      dimContent_(std::move(dimContent)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(int(Welcome::stepSpacing));
  row->addWidget(badge_, 0, Qt::AlignTop);

  auto* column = new QVBoxLayout;
  column->setSpacing(int(Welcome::textSpacing));
  title_->setFont(WelcomePaint::pixelFont(font(), 13, QFont::DemiBold));
  column->addWidget(title_);
  column->addWidget(detail_);
  if (content_) column->addWidget(content_, 0, Qt::AlignLeft);
  row->addLayout(column, 1);

  if (content_ && !dimContent_) {
    auto* effect = new QGraphicsOpacityEffect(content_);
    // Starts disabled to match opacity_, which begins at 1; setOpacity returns early for an equal
    // value and wouldn't switch it off. Below 1 the callback enables it, and at 1 the content is
    // drawn directly again.
    effect->setEnabled(false);
    content_->setGraphicsEffect(effect);
    dimContent_ = [effect](double opacity) {
      effect->setOpacity(opacity);
      effect->setEnabled(opacity < 1);
    };
  }
}

void WelcomeStep::apply(const Welcome::Step& step) {
  // Done wins over active if both are set.
  badge_->setState(step.done     ? StepBadge::State::Done
                   : step.active ? StepBadge::State::Active
                                 : StepBadge::State::Idle);
  title_->setText(step.title);
  detail_->setText(step.detail, step.symbolAt);
  setOpacity(step.dimmed() ? Welcome::dimmedOpacity : 1.0);
}

void WelcomeStep::setOpacity(double opacity) {
  if (opacity == opacity_) return;
  opacity_ = opacity;
  // Each part fades itself: a fade over the whole step would redraw all of it with every frame
  // of the demonstration inside.
  badge_->setOpacity(opacity);
  QPalette pal = title_->palette();
  // Taken from the step's own palette, not the title's, so repeated calls start from the full
  // colour.
  QColor text = palette().color(QPalette::WindowText);
  text.setAlphaF(float(opacity));
  pal.setColor(QPalette::WindowText, text);
  title_->setPalette(pal);
  detail_->setOpacity(opacity);
  if (dimContent_) dimContent_(opacity);
}

}  // namespace kestrelle

#include "welcome_step.moc"

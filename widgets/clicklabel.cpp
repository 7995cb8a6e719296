#include <widgets/clicklabel.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {

// What assistive technology sees of a ClickLabel. A plain label offers no
// action and is not announced as something to press.
class ClickLabelAccessible : public QAccessibleWidget {
public:
    explicit ClickLabelAccessible(ClickLabel *label) : QAccessibleWidget(label) {}

    QAccessible::Role role() const override
    {
        return label()->kind() == ClickLabel::Kind::Link ? QAccessible::Link : QAccessible::Button;
    }

    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty())
            text = label()->text();
        return text;
    }

    QStringList actionNames() const override
    {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &actionName) override
    {
        if (actionName != pressAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        // Queued, as a mouse click would be: a command may open a modal window,
        // and the caller on the accessibility bus must not wait for it to close.
        if (label()->isEnabled())
            QMetaObject::invokeMethod(label(), &ClickLabel::click, Qt::QueuedConnection);
    }

    QStringList keyBindingsForAction(const QString &actionName) const override
    {
        if (actionName == pressAction())
            return {QStringLiteral("Return"), QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(actionName);
    }

private:
    ClickLabel *label() const { return static_cast<ClickLabel *>(widget()); }
};

QAccessibleInterface *clickLabelAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("ClickLabel") && object && object->isWidgetType())
        return new ClickLabelAccessible(static_cast<ClickLabel *>(object));
    return nullptr;
}

} // namespace

// Commands and answers are plain text; saying so before the text arrives also
// spares the label its rich-text check.
ClickLabel::ClickLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
{
    static const bool accessibleAsButton = [] {
        QAccessible::installFactory(clickLabelAccessible);
        return true;
    }();
    Q_UNUSED(accessibleAsButton);

    setTextFormat(Qt::PlainText);
    setText(text);
    setFocusPolicy(Qt::StrongFocus);
}

void ClickLabel::setKind(Kind kind)
{
    m_kind = kind;
}

void ClickLabel::click()
{
    emit clicked();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the label and released elsewhere is no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

bool ClickLabel::isPressKey(const QKeyEvent *event)
{
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const int key = event->key();
    return plain && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space);
}

void ClickLabel::keyPressEvent(QKeyEvent *event)
{
    if (!isPressKey(event)) {
        QLabel::keyPressEvent(event);
        return;
    }
    // A held key must not run the command again, nor answer the window that
    // the command just opened.
    if (!event->isAutoRepeat())
        emit clicked();
    event->accept();
}

// A QLabel that can take focus builds a text control (a whole text document,
// for selecting text) when it is polished or first focused. A command's text
// is never selected: skipping QLabel's steps here keeps that machinery, and
// the code it pages in, out of the editor's start-up.
bool ClickLabel::event(QEvent *event)
{
    if (event->type() == QEvent::Polish)
        return QFrame::event(event);
    return QLabel::event(event);
}

void ClickLabel::focusInEvent(QFocusEvent *event)
{
    QFrame::focusInEvent(event);
    update();
}

void ClickLabel::focusOutEvent(QFocusEvent *event)
{
    QFrame::focusOutEvent(event);
    update();
}

// Drawn the way QLabel draws plain text without a text control (which would
// lay the text out one pixel higher), whether or not one was ever built: taking
// focus changes nothing of the look.
void ClickLabel::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    drawFrame(&painter);
    if (!text().isEmpty()) {
        const Qt::LayoutDirection direction = text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        const int align = QStyle::visualAlignment(direction, alignment());
        QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        int inset = indent();
        if (inset < 0 && frameWidth() > 0)
            inset = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin();
        if (inset > 0) {
            box.adjust(align & Qt::AlignLeft ? inset : 0, align & Qt::AlignTop ? inset : 0,
                       align & Qt::AlignRight ? -inset : 0, align & Qt::AlignBottom ? -inset : 0);
        }
        QStyleOption option;
        option.initFrom(this);
        const int flags = align | (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
        style()->drawItemText(&painter, box, flags, option.palette, isEnabled(), text(), foregroundRole());
    }
    // Only after the keyboard has moved the focus in this window, as Qt's own
    // buttons do: a mouse user sees every command alike.
    if (!hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    // The focus mark: a command's frame drawn in its text colour; round an
    // otherwise invisible link area, a black and white dotted outline that
    // shows on any part of the picture.
    painter.setBrush(Qt::NoBrush);
    const QRect outline = rect().adjusted(0, 0, -1, -1);
    if (m_kind == Kind::Command) {
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
        painter.drawRect(outline);
        return;
    }
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(outline);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(outline);
}

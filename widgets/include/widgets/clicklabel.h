#pragma once

#include <QLabel>

class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;

// A label that takes the place of a button: the editor's commands, answers and
// link areas are all labels that react to a click. They take focus with Tab,
// act on Return and Space, and are a push button (a link for the link areas)
// to assistive technology.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    enum class Kind { Command, Link };

    explicit ClickLabel(const QString &text = QString(), QWidget *parent = nullptr);

    // A link area has no text or frame; it is announced as a link and marks
    // its focus with a dotted outline instead of a brighter frame.
    void setKind(Kind kind);
    Kind kind() const { return m_kind; }

    // Return, Enter or Space with no modifier but the keypad's: the keys that
    // press a command, or the answer of a window that has one.
    static bool isPressKey(const QKeyEvent *event);

public slots:
    // What a mouse click, Return, Space and the accessible press action all do.
    void click();

signals:
    void clicked();

protected:
    bool event(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind = Kind::Command;
};

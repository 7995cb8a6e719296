#pragma once

#include <QLabel>

class QMouseEvent;

// A label that takes the place of a button: the editor's commands, answers and
// link areas are all labels that react to a click.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(const QString &text = QString(), QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

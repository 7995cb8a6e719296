#pragma once

#include <QWidget>

class QColor;

// A hidden picture window: one photograph stretched to its box, a close
// button, nothing else. The main window keeps one object of each kind and
// shows it again whenever the secret is found again.
class PictureWindow : public QWidget {
    Q_OBJECT
public:
    PictureWindow(const QString &name, const QString &caption, const QSize &clientSize,
                  const QColor &background, const QRect &pictureBox, const QString &picture);

    // The two secrets a typed file name can find.
    static PictureWindow *secretArea();
    static PictureWindow *wobblyGnat();

public slots:
    void showOrRaise();
};

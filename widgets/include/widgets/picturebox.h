#pragma once

#include <QImage>
#include <QWidget>

// A picture control that draws its picture stretched to its box. It paints
// straight from the image, so a picture held in read-only data is never copied.
// Given a picture at twice the size too, it draws that one on screens of a
// device pixel ratio above 1 and never reads it otherwise.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);

    void setPicture(const QImage &picture, const QImage &picture2x = QImage());
    const QImage &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
    QImage m_picture2x;
};

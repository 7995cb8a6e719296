#include <widgets/picturebox.h>

#include <QPainter>

PictureBox::PictureBox(QWidget *parent) : QWidget(parent) {}

void PictureBox::setPicture(const QImage &picture, const QImage &picture2x)
{
    m_picture = picture;
    m_picture2x = picture2x;
    // An opaque picture covers the box: nothing beneath it needs drawing.
    setAttribute(Qt::WA_OpaquePaintEvent, !picture.isNull() && !picture.hasAlphaChannel());
    update();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    const qreal ratio = devicePixelRatioF();
    const QImage &shown = ratio > 1 && !m_picture2x.isNull() ? m_picture2x : m_picture;
    QPainter painter(this);
    if (QSizeF(shown.size()) == QSizeF(size()) * ratio) {
        // Pixel for pixel on the device: a plain copy, nothing scaled.
        painter.scale(1 / ratio, 1 / ratio);
        painter.drawImage(0, 0, shown);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), shown);
    }
}

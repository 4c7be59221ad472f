// Photo-like sample pictures drawn with Qt: a landscape with sky and hills, a
// figure against a wall, a bunch of flowers. They stand in for the user's
// photos in the sample stored images and in the tests that bring a photo in.
#pragma once

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace sample_photos {

inline QImage Scene(int width, int height, int kind)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double w = width, h = height;
    switch (kind % 3) {
    case 0: {  // sky, sun and two hills
        QLinearGradient sky(0, 0, 0, h);
        sky.setColorAt(0, QColor(0x3A, 0x7B, 0xD5));
        sky.setColorAt(0.6, QColor(0xBF, 0xE0, 0xF7));
        p.fillRect(image.rect(), sky);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF, 0xD8, 0x4A));
        p.drawEllipse(QPointF(w * 0.78, h * 0.22), h * 0.09, h * 0.09);
        QPainterPath back;
        back.moveTo(0, h * 0.7);
        back.cubicTo(w * 0.3, h * 0.45, w * 0.55, h * 0.8, w, h * 0.55);
        back.lineTo(w, h), back.lineTo(0, h);
        p.fillPath(back, QColor(0x5E, 0x9E, 0x4A));
        QPainterPath front;
        front.moveTo(0, h * 0.85);
        front.cubicTo(w * 0.4, h * 0.7, w * 0.7, h * 0.95, w, h * 0.8);
        front.lineTo(w, h), front.lineTo(0, h);
        p.fillPath(front, QColor(0x3C, 0x74, 0x2E));
        break;
    }
    case 1: {  // a figure against a warm wall
        QLinearGradient wall(0, 0, w, h);
        wall.setColorAt(0, QColor(0xE8, 0xC9, 0x9B));
        wall.setColorAt(1, QColor(0xB8, 0x86, 0x5A));
        p.fillRect(image.rect(), wall);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2E, 0x4A, 0x7A));
        p.drawRoundedRect(QRectF(w * 0.22, h * 0.5, w * 0.56, h * 0.55), w * 0.2, w * 0.2);
        p.setBrush(QColor(0xF1, 0xC2, 0x9C));
        p.drawEllipse(QPointF(w * 0.5, h * 0.36), w * 0.16, w * 0.19);
        p.setBrush(QColor(0x4A, 0x30, 0x1E));
        p.drawChord(QRectF(w * 0.33, h * 0.17, w * 0.34, w * 0.3), 0, 180 * 16);
        break;
    }
    default: {  // flowers on green
        QRadialGradient ground(w / 2, h / 2, std::max(w, h) * 0.7);
        ground.setColorAt(0, QColor(0x8C, 0xC0, 0x5A));
        ground.setColorAt(1, QColor(0x2E, 0x5A, 0x22));
        p.fillRect(image.rect(), ground);
        p.setPen(Qt::NoPen);
        const QColor petals[] = { QColor(0xE8, 0x3A, 0x5A), QColor(0xF4, 0xD0, 0x3C), QColor(0xF8, 0xF4, 0xF0),
                                  QColor(0x9A, 0x4C, 0xD0) };
        for (int i = 0; i < 7; ++i) {
            const QPointF c(w * (0.18 + 0.11 * i), h * (0.3 + 0.4 * std::fabs(std::sin(i * 1.7))));
            const double r = std::min(w, h) * 0.07;
            p.setBrush(petals[i % 4]);
            for (int k = 0; k < 5; ++k) {
                const double a = k * 2 * M_PI / 5;
                p.drawEllipse(QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a)), r * 0.7, r * 0.7);
            }
            p.setBrush(QColor(0xF0, 0xA0, 0x20));
            p.drawEllipse(c, r * 0.5, r * 0.5);
        }
        break;
    }
    }
    return image;
}

// Scaled to fit `width` x `height` and centred on white, as the library's thumbnails are.
inline QImage Thumbnail(const QImage& picture, int width, int height)
{
    QImage thumb(width, height, QImage::Format_RGB32);
    thumb.fill(Qt::white);
    const QImage scaled = picture.scaled(width, height, Qt::KeepAspectRatio, Qt::FastTransformation);
    QPainter p(&thumb);
    p.drawImage((width - scaled.width()) / 2, (height - scaled.height()) / 2, scaled);
    return thumb;
}

}  // namespace sample_photos

#include "planner/kit/ProjectTreeImages.h"

#include <QPainter>
#include <QPainterPath>

namespace cvp {

QImage DrawSmallPicture(const std::function<void(QPainter&)>& paint) {
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return image;
}

QImage CirclePicture(const QColor& colour, bool ok) {
    return DrawSmallPicture([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setPen(QPen(Qt::white, 2));
        if (ok) {
            p.drawPolyline(QPolygonF({QPointF(4.5, 8.5), QPointF(7, 11), QPointF(11.5, 5.5)}));
        } else {
            p.drawLine(QPointF(5, 5), QPointF(11, 11));
            p.drawLine(QPointF(11, 5), QPointF(5, 11));
        }
    });
}

namespace {

// A letter (one or two) in white on a shape of the colour: a rounded square for the project's objects
// and solutions, a circle for a solution's variants.
QImage Lettered(const QColor& colour, const QString& letters, bool round) {
    return DrawSmallPicture([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        if (round)
            p.drawEllipse(QRectF(1, 1, 14, 14));
        else
            p.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setPixelSize(letters.size() > 1 ? 7 : 10);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, letters);
    });
}

QImage Square(const QColor& colour, const QString& letters) { return Lettered(colour, letters, false); }
QImage Variant(const QColor& colour, const QString& letters) { return Lettered(colour, letters, true); }

QImage House(const QColor& colour) {
    return DrawSmallPicture([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({QPointF(8, 1.5), QPointF(15, 7.5), QPointF(13, 7.5), QPointF(13, 14.5),
                                 QPointF(3, 14.5), QPointF(3, 7.5), QPointF(1, 7.5)}));
        p.setBrush(colour.darker(170));
        p.drawRect(QRectF(6.5, 9.5, 3, 5));
    });
}

// The level mark of a drawing: a triangle standing on its point on a line.
QImage LevelMark(const QColor& colour) {
    return DrawSmallPicture([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({QPointF(2, 3), QPointF(12, 3), QPointF(7, 10)}));
        p.setPen(QPen(colour, 1.6));
        p.drawLine(QPointF(1, 11.5), QPointF(15, 11.5));
    });
}

QImage Folder(const QColor& colour) {
    return DrawSmallPicture([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour.darker(125));
        p.drawRoundedRect(QRectF(1, 2.5, 6.5, 4), 1, 1);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(1, 4.5, 14, 10), 1.5, 1.5);
    });
}

// A page with a folded corner and text lines; with a band of the colour on its left it reads as a
// bound passport.
QImage Page(const QColor& colour, bool bound) {
    return DrawSmallPicture([&](QPainter& p) {
        p.setPen(QPen(colour.darker(140), 1));
        p.setBrush(QColor(240, 242, 248));
        p.drawPolygon(QPolygonF(
            {QPointF(2.5, 1.5), QPointF(10, 1.5), QPointF(13.5, 5), QPointF(13.5, 14.5), QPointF(2.5, 14.5)}));
        if (bound) {
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawRect(QRectF(2.5, 1.5, 3, 13));
        }
        p.setPen(QPen(colour, 1.2));
        for (double y : {6.5, 9.0, 11.5}) p.drawLine(QPointF(bound ? 7 : 5, y), QPointF(11.5, y));
    });
}

// Two waves in a circle: a waste flow.
QImage Flow(const QColor& colour) {
    return DrawSmallPicture([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(Qt::NoBrush);
        for (double y : {6.5, 10.0}) {
            QPainterPath wave;
            wave.moveTo(3.5, y);
            wave.cubicTo(5.5, y - 2.5, 6.5, y + 2.5, 8, y);
            wave.cubicTo(9.5, y - 2.5, 10.5, y + 2.5, 12.5, y);
            p.drawPath(wave);
        }
    });
}

QImage Blank() {
    return DrawSmallPicture([](QPainter&) {});
}

TImageList DrawProjectTreeImages() {
    // 22 is a project of the information system (the login's project list), 23 an error line (the
    // batch result).
    const QColor solutions(72, 130, 170), waste(150, 105, 60), process(50, 140, 130), demolition(140, 80, 150),
        summary(125, 135, 60), transport(60, 120, 200), passport(200, 130, 40);
    TImageList list;
    list.Images = {
        Square(QColor(120, 124, 140), "?"),         // 0 unknown
        House(QColor(110, 150, 200)),               // 1 building
        LevelMark(QColor(110, 190, 110)),           // 2 floor mark
        Square(QColor(205, 125, 55), "П"),          // 3 room
        Square(solutions, "Р"),                     // 4 general solutions, a building's solutions
        Square(waste, "О"),                         // 5 waste-stream solutions
        Variant(waste, "О"),                        // 6 waste-stream variant
        Square(process, "Т"),                       // 7 process solutions
        Variant(process, "Т"),                      // 8 process variant
        Square(demolition, "Д"),                    // 9 dismantling-equipment solutions
        Variant(demolition, "Д"),                   // 10 dismantling-equipment variant
        Square(summary, "С"),                       // 11 summary solutions
        Variant(summary, "С"),                      // 12 summary variant
        Square(transport, "ТС"),                    // 13 transport-technological schemes
        Variant(transport, "ТС"),                   // 14 scheme variant
        Folder(QColor(225, 185, 70)),               // 15 TK sections
        Folder(QColor(215, 140, 60)),               // 16 a stage's TK section
        Flow(QColor(40, 160, 200)),                 // 17 TK variant (waste flow)
        Blank(),                                    // 18
        Blank(),                                    // 19
        Page(passport, true),                       // 20 technological passport
        Page(QColor(60, 120, 200), false),          // 21 technological map
        Square(QColor(40, 100, 175), "П"),          // 22 information-system project
        CirclePicture(QColor(215, 60, 60), false),  // 23 error
        Square(QColor(63, 154, 255), "П"),          // 24 the project
    };
    return list;
}

}  // namespace

const TImageList& ProjectTreeImages() {
    static const TImageList images = DrawProjectTreeImages();
    return images;
}

}  // namespace cvp

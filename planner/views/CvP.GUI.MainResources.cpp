#include "planner/views/CvP.GUI.MainResources.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace cvp {
namespace {

QImage Draw(int size, const std::function<void(QPainter&)>& paint) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return image;
}

QImage Circle(const QColor& colour, const QString& mark) {
    return Draw(16, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setPen(QPen(Qt::white, 2));
        if (mark == "ok") {
            p.drawPolyline(QPolygonF({QPointF(4.5, 8.5), QPointF(7, 11), QPointF(11.5, 5.5)}));
        } else {
            p.drawLine(QPointF(5, 5), QPointF(11, 11));
            p.drawLine(QPointF(11, 5), QPointF(5, 11));
        }
    });
}

QImage Triangle() {
    return Draw(16, [](QPainter& p) {
        QPainterPath path;
        path.moveTo(8, 1);
        path.lineTo(15, 14.5);
        path.lineTo(1, 14.5);
        path.closeSubpath();
        p.fillPath(path, QColor(245, 190, 30));
        p.setPen(QPen(QColor(40, 40, 40), 1.6));
        p.drawLine(QPointF(8, 5.5), QPointF(8, 10));
        p.drawPoint(QPointF(8, 12.4));
    });
}

// Three sliders: the column chooser's button in the check column's header.
QImage Options() {
    return Draw(16, [](QPainter& p) {
        p.setPen(QPen(QColor(230, 230, 230), 1.4));
        for (int k = 0; k < 3; ++k) {
            double y = 3.5 + k * 4.5;
            p.drawLine(QPointF(2, y), QPointF(14, y));
            double x = k == 1 ? 10 : 5;
            p.setBrush(QColor(72, 130, 170));
            p.drawEllipse(QPointF(x, y), 1.8, 1.8);
        }
    });
}

// An "i" in a blue circle: the radiation ranges behind a hot waste-flow cell.
QImage PevHover() {
    return Draw(16, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 120, 215));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(8, 7), QPointF(8, 12));
        p.drawPoint(QPointF(8, 4.2));
    });
}

QImage Square(const QColor& colour, const QString& letter) {
    return Draw(16, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setPixelSize(10);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, letter);
    });
}

QImage Arrow(bool expanded) {
    return Draw(16, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 120, 120));
        QPolygonF tri = expanded ? QPolygonF({QPointF(4, 6), QPointF(12, 6), QPointF(8, 11)})
                                 : QPolygonF({QPointF(6, 4), QPointF(11, 8), QPointF(6, 12)});
        p.drawPolygon(tri);
    });
}

}  // namespace

TdmRes::TdmRes() {
    FPictures = {
        {"icPicture_YellowTriangle", Triangle()},
        {"icPicture_Options16", Options()},
        {"icPicture_PevHover", PevHover()},
        {"icPicture_OkCircle", Circle(QColor(60, 170, 90), "ok")},
        {"icPicture_ErrorCircle", Circle(QColor(215, 60, 60), "x")},
    };
    ilMessageType.Images = {PevHover(), Triangle(), Circle(QColor(215, 60, 60), "x")};
    ilProjectTree.Images = {Square(QColor(72, 130, 170), "П"), Square(QColor(110, 110, 140), "З"),
                            Square(QColor(120, 150, 100), "О"), Square(QColor(170, 120, 60), "П"),
                            Square(QColor(140, 80, 150), "В")};
    ilCollapsed.Images = {Arrow(false), Arrow(true)};
}

QImage TdmRes::icPicture(const QString& name) const {
    auto it = FPictures.find(name);
    return it == FPictures.end() ? QImage() : it->second;
}

TdmRes& dmRes() {
    static TdmRes* const instance = new TdmRes();
    return *instance;
}

}  // namespace cvp

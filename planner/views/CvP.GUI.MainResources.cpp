/*
 * Draws the planner's shared pictures in code and hands them out by list position or by name. The
 * first call of `dmRes` creates the single holder, whose constructor fills the name map and the
 * image lists together. Callers then look the pictures up there.
 */
#include "planner/views/CvP.GUI.MainResources.h"

#include "planner/kit/ProjectTreeImages.h"

#include <QPainter>
#include <QPainterPath>

namespace cvp {
namespace {

QImage Triangle() {
    return DrawSmallPicture([](QPainter& p) {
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
    return DrawSmallPicture([](QPainter& p) {
        p.setPen(QPen(QColor(230, 230, 230), 1.4));
        // The tracks lie at y = 3.5, 8 and 12.5; the middle knob sits at x = 10 and the other two
        // at 5.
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
    return DrawSmallPicture([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 120, 215));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(8, 7), QPointF(8, 12));
        p.drawPoint(QPointF(8, 4.2));
    });
}

// Points down when expanded, right when collapsed.
QImage Arrow(bool expanded) {
    return DrawSmallPicture([&](QPainter& p) {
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
        {"icPicture_OkCircle", CirclePicture(QColor(60, 170, 90), true)},
        {"icPicture_ErrorCircle", CirclePicture(QColor(215, 60, 60), false)},
    };
    ilMessageType.Images = {PevHover(), Triangle(), CirclePicture(QColor(215, 60, 60), false)};
    ilProjectTree = ProjectTreeImages();
    ilCollapsed.Images = {Arrow(false), Arrow(true)};
}

QImage TdmRes::icPicture(const QString& name) const {
    // The name has to match exactly, case included; the returned `QImage` shares its pixels with
    // the stored one until either is changed.
    auto it = FPictures.find(name);
    return it == FPictures.end() ? QImage() : it->second;
}

TdmRes& dmRes() {
    // The instance is never deleted, so references to it stay valid through process exit, whatever
    // order other statics are destroyed in.
    static TdmRes* const instance = new TdmRes();
    return *instance;
}

}  // namespace cvp

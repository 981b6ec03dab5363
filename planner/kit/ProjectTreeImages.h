#pragma once
// The pictures of the project's node kinds, one 16 x 16 picture per image index (0 to 24), as every
// tree of the planner shows them: the project tree, the search trees of the dialogs (the login's
// project list, the building trees) and the breadcrumb. Drawn once, on first use.
#include "planner/kit/Helper.cxTreeList.h"

#include <QColor>
#include <QImage>

#include <functional>

class QPainter;

namespace cvp {

// The pictures by image index; 18 and 19 are blank (no node kind uses them).
const TImageList& ProjectTreeImages();

// A transparent 16 x 16 picture painted (anti-aliased) by paint.
QImage DrawSmallPicture(const std::function<void(QPainter&)>& paint);
// A white tick (ok) or cross on a circle of the colour.
QImage CirclePicture(const QColor& colour, bool ok);

}  // namespace cvp

#pragma once
// `TdmRes`: the pictures shared by the planner's windows — the message-type and project-tree image
// lists, the collapse arrows, and the named picture collection (warning triangle, options, hot
// waste-flow mark, ok and error circles). The pictures are drawn once, on first use; `dmRes()`
// is the process's one instance (UI thread).
#include "planner/kit/Helper.cxTreeList.h"

#include <QImage>
#include <QString>

#include <map>

namespace cvp {

class TdmRes {
public:
    TdmRes();

    TImageList ilMessageType;  // information, warning, error
    TImageList ilProjectTree;  // the kit's ProjectTreeImages: one picture per node kind's image index
    TImageList ilCollapsed;    // collapsed, expanded
    // The picture collection by name ("icPicture_Options16", ...); a null image for an unknown name.
    QImage icPicture(const QString& name) const;
    const std::map<QString, QImage>& icPictures() const { return FPictures; }

private:
    std::map<QString, QImage> FPictures;
};

TdmRes& dmRes();

}  // namespace cvp

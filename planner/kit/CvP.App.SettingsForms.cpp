// The window bounds of TCvPAppSettings, apart from the rest of the settings so that the settings
// link without Qt Widgets.
#include "planner/kit/CvP.App.Settings.h"

#include <QWidget>

namespace cvp {

namespace {

std::string FormSection(const QWidget& form, std::string_view name) {
    if (!name.empty()) return std::string(name);
    const std::string className = form.metaObject()->className();  // "cvp::TMainForm"
    const auto colons = className.rfind("::");
    return colons == std::string::npos ? className : className.substr(colons + 2);
}

}  // namespace

void TCvPAppSettings::LoadForm(QWidget& form, std::string_view name) const {
    const QRect g = form.geometry();
    const TFormBounds b = LoadBounds(FormSection(form, name), {g.x(), g.y(), g.width(), g.height()});
    form.setGeometry(b.Left, b.Top, b.Width, b.Height);
}

void TCvPAppSettings::SaveForm(const QWidget& form, std::string_view name) {
    const QRect g = form.geometry();
    SaveBounds(FormSection(form, name), {g.x(), g.y(), g.width(), g.height()});
}

}  // namespace cvp

/*
 * Shows the model as a still picture: the container's viewer draws into a PNG file in a temporary
 * folder, and the panel loads that file and paints it over its whole area. Invalidate makes a new
 * picture and schedules the repaint, while painting alone reuses the last one.
 */
#include "workspace/gui/K3mbViewPanel.h"

#include "platform/Utf8.h"

#include <QPainter>
#include <QResizeEvent>

#include <cstdlib>
#include <string>

namespace cvp {

TK3mbViewPanel::TK3mbViewPanel(QWidget* parent) : QWidget(parent) {}

TK3mbViewPanel::~TK3mbViewPanel() {
    std::error_code ec;
    if (!FFolder.empty()) std::filesystem::remove_all(FFolder, ec);
}

void TK3mbViewPanel::SetContainer(Tk3mb_Container* container) {
    FContainer = container;
    FPicture = QImage();
    update();
}

// The old picture is dropped first, so a failure at a later step leaves the panel white instead of
// showing an outdated view.
bool TK3mbViewPanel::RenderPicture() {
    FPicture = QImage();
    Ipl_API* api = FContainer ? FContainer->Api() : nullptr;
    Ipl_Sys* sys = FContainer ? FContainer->Sys() : nullptr;
    if (!api || !sys || width() < 1 || height() < 1) return false;
    if (FFolder.empty()) {
        // a folder of our own (mode 0700): no other user can put anything where the picture goes
        std::string pattern = (std::filesystem::temp_directory_path() / "cvp-k3mb-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return false;
        FFolder = pattern;
    }
    const std::filesystem::path file = FFolder / "view.png";
    Ipl_Obj* raw = nullptr;
    if (api->GetObject(Npl_IID_STR, &raw) <= 0 || !raw) return false;
    TIplPtr<Ipl_Obj> name(raw);
    const std::u16string wide = utf8::ToU16(file.string());
    static_cast<Ipl_StrObj*>(name.get())->ApiObjectSetText(wide.c_str(), static_cast<std::int32_t>(wide.size()));
    if (!ApiResultOk(sys->Render(name.get(), width(), height()))) return false;
    FPicture.load(QString::fromStdString(file.string()));
    std::error_code ec;
    // The image is in memory by now, so the file can go; the folder stays for the next picture
    // until the destructor removes it.
    std::filesystem::remove(file, ec);
    return !FPicture.isNull();
}

void TK3mbViewPanel::Invalidate() {
    RenderPicture();
    update();
}

void TK3mbViewPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (OnResize) OnResize();
}

void TK3mbViewPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // Drawing into rect() stretches a picture made for a former size until a new one is rendered.
    if (!FPicture.isNull()) p.drawImage(rect(), FPicture);
}

}  // namespace cvp

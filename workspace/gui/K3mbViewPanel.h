#pragma once
// `TK3mbViewPanel`: the Qt panel in which a model-store container shows its model. The viewer
// draws off-screen: the panel has it render a picture of the panel's size and paints that.
#include "workspace/Uk3mb_drv.h"

#include <QImage>
#include <QWidget>

#include <filesystem>

namespace cvp {

class TK3mbViewPanel : public QWidget, public TK3mbHostPanel {
public:
    explicit TK3mbViewPanel(QWidget* parent = nullptr);
    ~TK3mbViewPanel() override;

    // The container whose viewer the panel shows; null shows nothing.
    void SetContainer(Tk3mb_Container* container);
    // Has the viewer draw the panel's picture now; false (and an empty picture) when it gives none.
    bool RenderPicture();
    const QImage& Picture() const { return FPicture; }

    int ClientWidth() const override { return width(); }
    int ClientHeight() const override { return height(); }
    void Invalidate() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Tk3mb_Container* FContainer = nullptr;
    QImage FPicture;
    std::filesystem::path FFolder;  // private, made on first picture
};

}  // namespace cvp

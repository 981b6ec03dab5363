#pragma once
// `TCommonAccordionStyleFrame`: one collapsible section of an accordion dialog: a caption bar
// (arrow picture and text, a click toggles) over the content a derived section adds below it.
#include <QFrame>

class QLabel;
class QWidget;

namespace cvp {

class TCommonAccordionStyleFrame : public QFrame {
public:
    // height: the height of the expanded section (caption and content).
    explicit TCommonAccordionStyleFrame(QWidget* owner = nullptr, int height = 200);

    bool Collapsed() const { return FCollapsed; }
    void SetCollapsed(bool collapsed);
    void CollapseClick() { SetCollapsed(!FCollapsed); }
    // The height of the expanded section, applied at once when it is expanded.
    void SetSavedHeight(int height);
    int SavedHeight() const { return FSavedHeight; }

    QWidget* PnlCaption() const { return FPnlCaption; }
    QLabel* LbCaption() const { return FLbCaption; }
    QLabel* ImgCollapse() const { return FImgCollapse; }
    // The top of the content area below the caption bar.
    int ContentTop() const;
    // The width the section needs to show its content whole; 0 where any width will do.
    virtual int ContentWidth() const { return 0; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int FSavedHeight;
    bool FCollapsed = true;
    QWidget* FPnlCaption = nullptr;
    QLabel* FImgCollapse = nullptr;
    QLabel* FLbCaption = nullptr;
};

}  // namespace cvp

/*
 * Shows the path from the root to the selected node as a row of clickable elements. The nodes are
 * a copy of the project tree below `FTreeMainNode`, rebuilt as a whole by `FullSynchronize`;
 * `ShownPath` climbs from `FSelected` to the root, and painting, hit testing and the backlight all
 * index that path through `ElementBounds`. Clicks end in `SelectNode`, which reports the choice
 * through `OnPathSelected`. A rebuild frees the nodes below the root, so pointers to them must not
 * be kept across it.
 */
#include "planner/kit/CvP.GUI.BreadcrumbEdit.h"

#include "planner/kit/Helper.cxButton.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeWidgetItem>

#include <algorithm>

namespace cvp {

namespace {
constexpr int kPadding = 8;  // blank on each side of an element's text
constexpr int kArrow = 14;   // the drop-down arrow of an element with children
constexpr int kImageGap = 4;
}  // namespace

// Compares exactly, with case. Of several children with the same name the first is found, so a
// path cannot reach the others.
TBreadcrumbNode* TBreadcrumbNode::Child(const QString& name) const {
    for (const auto& child : Children)
        if (child->Name == name) return child.get();
    return nullptr;
}

TTavrelBreadcrumbEdit::TTavrelBreadcrumbEdit(QWidget* parent)
    : QWidget(parent), FRoot(std::make_unique<TBreadcrumbNode>()) {
    FRoot->Name = QString::fromUtf8(kNoSelection);
    // The root is there from the start and `SelectNode` refuses null, so the shown path has at
    // least one element.
    FSelected = FRoot.get();
    setMouseTracking(false);
}

TTavrelBreadcrumbEdit::~TTavrelBreadcrumbEdit() = default;

QString TTavrelBreadcrumbEdit::Title() const { return FRoot->Name; }
void TTavrelBreadcrumbEdit::SetTitle(const QString& title) {
    FRoot->Name = title;
    update();
}

void TTavrelBreadcrumbEdit::SetBacklightColor(uint32_t argb) {
    if (argb == FBacklightColor) return;
    FBacklightColor = argb;
    update();
}

void TTavrelBreadcrumbEdit::SetBacklightAlpha(uint8_t alpha) {
    if (alpha == FBacklightAlpha) return;
    FBacklightAlpha = alpha;
    update();
}

void TTavrelBreadcrumbEdit::SetBacklightHeight(int height) {
    height = std::max(height, 0);
    if (height == FBacklightHeight) return;
    FBacklightHeight = height;
    // Keeps the radius within the height: radius 8 with the height set to 4 becomes 4. A later
    // increase of the height does not bring the 8 back.
    if (FBacklightRadius > height) FBacklightRadius = height;
    update();
}

void TTavrelBreadcrumbEdit::SetBacklightRadius(int radius) {
    // `std::clamp` needs an upper bound of at least 0, which `SetBacklightHeight` keeps.
    radius = std::clamp(radius, 0, FBacklightHeight);
    if (radius == FBacklightRadius) return;
    FBacklightRadius = radius;
    update();
}

void TTavrelBreadcrumbEdit::SetBacklightIndex(int index) {
    // Negative values become -1, no backlight; values past the end become the last element. With
    // three elements shown, 7 becomes 2.
    const int n = static_cast<int>(ShownPath().size());
    if (index < 0)
        index = -1;
    else if (index >= n - 1)
        index = n - 1;
    if (index == FBacklightIndex) return;
    FBacklightIndex = index;
    update();
}

// Takes the last element of the path as it is now. The index does not follow later selections, so
// call this again after one.
void TTavrelBreadcrumbEdit::SetLastBacklightIndex() { SetBacklightIndex(static_cast<int>(ShownPath().size()) - 1); }

void TTavrelBreadcrumbEdit::SynchronizeNodes(TBreadcrumbNode& node, QTreeWidgetItem& treeNode) {
    node.ImageIndex = TreeItemImageIndex(treeNode);
    node.HasChildren = treeNode.childCount() > 0;
    node.Name = treeNode.text(0);
    // A plain pointer to the tree item: it is valid only while the item lives, so synchronize
    // again after the tree has been rebuilt.
    node.Data = &treeNode;
}

void TTavrelBreadcrumbEdit::SyncChildren(TBreadcrumbNode& node, QTreeWidgetItem& treeNode) {
    for (int i = 0; i < treeNode.childCount(); ++i) {
        QTreeWidgetItem* child = treeNode.child(i);
        // The placeholder gets no node, though it counts for `HasChildren`. A branch holding
        // nothing else thus shows an arrow while its `Children` are empty; `mousePressEvent`
        // allows for that.
        if (child->text(0) == QStringLiteral("...")) continue;
        auto crumb = std::make_unique<TBreadcrumbNode>();
        // The address stays valid: nodes are held by `unique_ptr`, so a growing `Children` does
        // not move them.
        crumb->Parent = &node;
        SynchronizeNodes(*crumb, *child);
        SyncChildren(*crumb, *child);
        node.Children.push_back(std::move(crumb));
    }
}

void TTavrelBreadcrumbEdit::FullSynchronize() {
    if (!FTreeMainNode) throw EAssertionFailed("К \"Хлебным крошкам\" не привязан узел дерева проекта");
    // Must come before the clearing, which may free the selected node. The selection falls back to
    // the root without a call of `OnPathSelected`.
    FSelected = FRoot.get();
    FRoot->Children.clear();
    SynchronizeNodes(*FRoot, *FTreeMainNode);
    SyncChildren(*FRoot, *FTreeMainNode);
    update();
}

QString TTavrelBreadcrumbEdit::SelectedPath() const {
    QStringList names;
    for (const TBreadcrumbNode* node : ShownPath()) names << node->Name;
    return names.join(QChar(kPathDelimiter));
}

void TTavrelBreadcrumbEdit::SetSelectedPath(const QString& path) {
    // The handler is set aside so that selecting by code is not reported as a user's choice. The
    // guard puts it back on leaving, also when `FullSynchronize` throws.
    auto handler = std::move(OnPathSelected);
    OnPathSelected = nullptr;
    struct TRestore {
        TTavrelBreadcrumbEdit& edit;
        std::function<void(TTavrelBreadcrumbEdit&, TBreadcrumbNode&)>& handler;
        ~TRestore() { edit.OnPathSelected = std::move(handler); }
    } restore{*this, handler};
    // Kept as text because the synchronization frees the nodes. If neither the new path nor this
    // one can be found, the root stays selected; an empty path also selects the root.
    const QString previous = SelectedPath();
    FullSynchronize();
    auto select = [this](const QString& text) -> bool {
        const QStringList parts = text.split(QChar(kPathDelimiter), Qt::SkipEmptyParts);
        // A path has to begin with the root's name. Empty parts are dropped, so doubled or
        // trailing delimiters do no harm.
        if (parts.isEmpty() || parts.front() != FRoot->Name) return false;
        TBreadcrumbNode* node = FRoot.get();
        for (qsizetype i = 1; i < parts.size(); ++i) {
            node = node->Child(parts[i]);
            // One missing step rejects the whole path; the part already walked is not selected.
            if (!node) return false;
        }
        SelectNode(node);
        return true;
    };
    // A path that cannot be selected leaves the current selection (as far as it still exists).
    if (!path.isEmpty() && !select(path)) select(previous);
}

void TTavrelBreadcrumbEdit::Reset() {
    auto handler = std::move(OnPathSelected);
    OnPathSelected = nullptr;
    FRoot->Children.clear();
    // Also replaces a title given by `SetTitle`. `FTreeMainNode` is left alone, so a later
    // `FullSynchronize` fills the nodes from it again.
    FRoot->Name = QString::fromUtf8(kNoSelection);
    FRoot->Data = nullptr;
    FRoot->HasChildren = false;
    FRoot->ImageIndex = -1;
    FSelected = FRoot.get();
    FBacklightIndex = -1;
    OnPathSelected = std::move(handler);
    update();
}

std::vector<TBreadcrumbNode*> TTavrelBreadcrumbEdit::ShownPath() const {
    std::vector<TBreadcrumbNode*> path;
    // Collected from the selected node upwards, then reversed so that index 0 is the root.
    for (TBreadcrumbNode* node = FSelected; node; node = node->Parent) path.push_back(node);
    std::reverse(path.begin(), path.end());
    return path;
}

void TTavrelBreadcrumbEdit::SelectNode(TBreadcrumbNode* node) {
    if (!node) return;
    FSelected = node;
    update();
    // Called last, with the selection already changed: the handler sees the new `SelectedPath`,
    // and may rebuild the nodes because `node` is not used afterwards. Choosing the selected node
    // again is reported too.
    if (OnPathSelected) OnPathSelected(*this, *node);
}

// A text of 50 with a 16-pixel image and an arrow takes 2 * 8 + 50 + 16 + 4 + 14 = 100.
// `paintEvent` lays the parts out with the same constants, so change both together.
int TTavrelBreadcrumbEdit::ElementWidth(const TBreadcrumbNode& node) const {
    int w = 2 * kPadding + fontMetrics().horizontalAdvance(node.Name);
    if (Images && Images->Valid(node.ImageIndex)) w += Images->Size.width() + kImageGap;
    if (node.HasChildren) w += kArrow;
    return w;
}

QRect TTavrelBreadcrumbEdit::ElementBounds(int index) const {
    const auto path = ShownPath();
    if (index < 0 || index >= static_cast<int>(path.size())) return {};
    // Elements stand side by side from x = 1: after one of width 100 the next starts at 101. An
    // index outside the path gives an empty rectangle.
    int x = 1;
    for (int i = 0; i < index; ++i) x += ElementWidth(*path[static_cast<std::size_t>(i)]);
    return QRect(x, 1, ElementWidth(*path[static_cast<std::size_t>(index)]), std::max(height() - 2, 1));
}

QSize TTavrelBreadcrumbEdit::sizeHint() const { return {400, fontMetrics().height() + 12}; }

void TTavrelBreadcrumbEdit::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const auto path = ShownPath();
    for (int i = 0; i < static_cast<int>(path.size()); ++i) {
        const TBreadcrumbNode& node = *path[static_cast<std::size_t>(i)];
        QRect r = ElementBounds(i);
        int x = r.left() + kPadding;
        if (Images && Images->Valid(node.ImageIndex)) {
            TreeListDrawImage(p, r, x - r.left(), *Images, node.ImageIndex);
            x += Images->Size.width() + kImageGap;
        }
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QRect(x, r.top(), r.right() - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter, node.Name);
        if (node.HasChildren) {
            // A small chevron, 4 wide and 6 high, at the left of the space reserved for the arrow.
            const int ax = r.right() - kArrow + 3, ay = r.center().y();
            p.drawLine(ax, ay - 3, ax + 4, ay);
            p.drawLine(ax + 4, ay, ax, ay + 3);
        }
    }
    PaintBacklight(p);
}

void TTavrelBreadcrumbEdit::PaintBacklight(QPainter& p) {
    const int n = static_cast<int>(ShownPath().size());
    // The path may have become shorter since the index was set; nothing is drawn then.
    if (FBacklightIndex < 0 || FBacklightIndex >= n) return;
    const QRect b = ElementBounds(FBacklightIndex);
    // `QRect` gives the last pixel inside, so 1 is added to get the outer edges for the path's
    // coordinates.
    const int left = b.left(), top = b.top(), right = b.right() + 1, bottom = b.bottom() + 1;
    const QColor full = QColor::fromRgba(FBacklightColor);
    QColor translucent = full;
    translucent.setAlpha(FBacklightAlpha);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillPath(RoundRectPath(left, top + 1, right - left - 1, bottom - top, FBacklightRadius), translucent);
    // The bar: square upper corners, lower corners rounded.
    const double w = right - left - 1, h = FBacklightHeight, r = std::min<double>(FBacklightRadius, h);
    const double x = left, y = bottom - h;
    QPainterPath bar;
    bar.moveTo(x, y);
    bar.lineTo(x + w, y);
    if (r > 0) {
        bar.lineTo(x + w, y + h - r);
        // Negative sweeps run clockwise: from the right edge down to the bottom here, and from the
        // bottom up to the left edge in the second arc.
        bar.arcTo(x + w - 2 * r, y + h - 2 * r, 2 * r, 2 * r, 0, -90);
        bar.lineTo(x + r, y + h);
        bar.arcTo(x, y + h - 2 * r, 2 * r, 2 * r, 270, -90);
    } else {
        bar.lineTo(x + w, y + h);
        bar.lineTo(x, y + h);
    }
    bar.closeSubpath();
    if (h > 0) p.fillPath(bar, full);
    p.restore();
}

void TTavrelBreadcrumbEdit::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const auto path = ShownPath();
    const QPoint pos = event->position().toPoint();
    for (int i = 0; i < static_cast<int>(path.size()); ++i) {
        const QRect r = ElementBounds(i);
        if (!r.contains(pos)) continue;
        TBreadcrumbNode* node = path[static_cast<std::size_t>(i)];
        // The arrow's zone is the last 14 pixels: 87 to 100 in an element ending at 100. A node
        // whose children have not been copied is selected instead of opening an empty menu.
        if (node->HasChildren && !node->Children.empty() && pos.x() > r.right() - kArrow) {
            QMenu menu(this);
            for (const auto& child : node->Children) {
                // The menu entry keeps the node's pointer, so the nodes must not be rebuilt while
                // the menu is open.
                TBreadcrumbNode* target = child.get();
                menu.addAction(child->Name, this, [this, target] { SelectNode(target); });
            }
            // Runs until the menu closes, and the choice may have rebuilt the nodes by then;
            // `path` and `node` are not touched after it.
            menu.exec(mapToGlobal(QPoint(r.right() - kArrow, r.bottom())));
        } else {
            SelectNode(node);
        }
        return;
    }
}

}  // namespace cvp

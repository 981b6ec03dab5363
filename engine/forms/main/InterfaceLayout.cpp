/*
 * Applies an interface file to the live bars and menus, and collects their state into a file
 * again. LoadActiveInterface settles the path, LoadInterface builds from it, and SaveInterface
 * writes to the path kept in the application object. Loading makes the items first, then the bars
 * with their links, and fills the drop-downs last, because links are found by caption and need
 * their targets to exist. Tag 1 marks the user's items and bars, which are replaced and stored in
 * full; items of tag 2 are left out of caption searches. Image bytes and detaching bars travel as
 * dynamic properties of the actions.
 */
#include "engine/forms/main/InterfaceLayout.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/seams/AppUi.h"
#include "engine/app/seams/SettingsStore.h"
#include "engine/forms/main/BarManager.h"
#include "engine/forms/main/InterfaceFile.h"
#include "infrastructure/uloc.h"
#include "platform/AtomicFile.h"
#include "platform/Utf8.h"
#include "infrastructure/QtText.h"

#include <QAction>
#include <QBuffer>
#include <QMainWindow>
#include <QMenu>
#include <QPixmap>
#include <QToolBar>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace cvp {

namespace {

// The image data an item's glyph was made from (slot 0 normal, 1 large), with its format.
const char* const ImageProperty[2] = {"cvpImage", "cvpLargeImage"};
// Set and cleared together with the image data of the same slot; ImageOf reads the format only
// when the data are there.
const char* const FormatProperty[2] = {"cvpImageFormat", "cvpLargeImageFormat"};
// Holds the bar's object name, not a pointer, so a deleted bar leads to a failed lookup instead of
// a dangling pointer.
const char* const DetachingBarProperty = "cvpDetachingBar";

// Decides which captions enter the table of a saved file; an item refused here gets no record
// either.
bool Listed(const TBarItem& i) {
    return i.Tag <= 1 &&
           (i.Kind == TBarItemKind::Button || i.Kind == TBarItemKind::CheckButton || i.Kind == TBarItemKind::SubItem);
}

std::string BarCaption(const QToolBar* b) { return b->windowTitle().toStdString(); }

// An exact comparison, case included; of bars with the same title the first is returned.
QToolBar* BarByCaption(const TBarManager& bm, const std::string& caption) {
    for (QToolBar* b : bm.Bars())
        if (BarCaption(b) == caption) return b;
    return nullptr;
}

// Takes the lowest free number: with tb1 and tb3 in use the result is tb2.
std::string UniqueBarName(const TBarManager& bm) {
    for (int n = 1;; ++n) {
        const std::string name = "tb" + std::to_string(n);
        if (!bm.BarByName(name)) return name;
    }
}

// The links of a menu or bar: each action with the begin-group flag of a separator before it.
struct TLiveLink {
    QAction* Action;
    bool BeginGroup;
};
// Several separators in a row count as one, and one at the end is lost: A, separator, separator, B
// gives A without and B with the flag.
std::vector<TLiveLink> LiveLinks(const QList<QAction*>& actions) {
    std::vector<TLiveLink> out;
    bool group = false;
    for (QAction* a : actions) {
        if (a->isSeparator()) {
            group = true;
            continue;
        }
        out.push_back({a, group});
        group = false;
    }
    return out;
}

// Null when the bar's parent is not a main window.
QMainWindow* WindowOf(QToolBar* bar) { return qobject_cast<QMainWindow*>(bar->parentWidget()); }

// The default also takes dsNone: a floating bar gets the top area, and its floating state is
// passed on separately.
Qt::ToolBarArea AreaOf(TQvifDocking d) {
    switch (d) {
        case dsLeft: return Qt::LeftToolBarArea;
        case dsRight: return Qt::RightToolBarArea;
        case dsBottom: return Qt::BottomToolBarArea;
        default: return Qt::TopToolBarArea;
    }
}

// Never returns dsNone, so the caller has to test for a floating bar first.
TQvifDocking DockingOf(QToolBar* bar) {
    QMainWindow* w = WindowOf(bar);
    if (!w) return dsTop;
    switch (w->toolBarArea(bar)) {
        case Qt::LeftToolBarArea: return dsLeft;
        case Qt::RightToolBarArea: return dsRight;
        case Qt::BottomToolBarArea: return dsBottom;
        default: return dsTop;
    }
}

std::vector<std::uint8_t> PngOf(const QIcon& icon, int size) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    icon.pixmap(size, size).save(&buf, "PNG");
    return {bytes.begin(), bytes.end()};
}

// Tries the cheapest form first: no glyph, then a resource found again by the command's name, then
// the bytes kept from loading, and last the glyph encoded anew as PNG.
TQvifImage ImageOf(const TBarItem& item, int slot) {
    TQvifImage img;
    const QIcon& glyph = slot == 0 ? item.Glyph : item.LargeGlyph;
    if (glyph.isNull()) return img;
    const std::string resource = CommandImageName(item.Description) + (slot == 0 ? "" : "_B");
    if (!item.Description.empty() && !CommandResourceImage(resource).isNull()) {
        img.Source = isResource;
        return img;
    }
    img.Source = isEmbedded;
    const QVariant data = item.Action ? item.Action->property(ImageProperty[slot]) : QVariant();
    // Kept bytes are stored unchanged, so an icon with several sizes does not shrink to the one
    // picture on screen.
    if (data.isValid()) {
        const QByteArray b = data.toByteArray();
        img.Format = static_cast<TQvifImageFormat>(item.Action->property(FormatProperty[slot]).toInt());
        img.Data.assign(b.begin(), b.end());
    } else {
        img.Format = ifGlyph;
        // The side in pixels: 16 for the normal glyph, 24 for the large one.
        img.Data = PngOf(glyph, slot == 0 ? 16 : 24);
    }
    return img;
}

// The glyph of a stored image; the icon or PNG bytes are kept with the item for the next save.
QIcon GlyphOf(TBarItem& item, const TQvifImage& img, int slot) {
    if (img.Source == isResource) {
        const std::string resource = CommandImageName(item.Description) + (slot == 0 ? "" : "_B");
        return CommandResourceImage(resource);
    }
    // Cleared before the new image is looked at, so that an item given no image or a glyph stream
    // does not save the bytes of an earlier one.
    if (item.Action) {
        item.Action->setProperty(ImageProperty[slot], QVariant());
        item.Action->setProperty(FormatProperty[slot], QVariant());
    }
    if (img.Source != isEmbedded) return {};
    QPixmap pm;
    const QByteArray bytes(reinterpret_cast<const char*>(img.Data.data()), static_cast<qsizetype>(img.Data.size()));
    pm.loadFromData(bytes, img.Format == ifIcon ? "ICO" : "PNG");
    // Glyph streams are not kept: ImageOf encodes such a glyph again from the icon. Icon and PNG
    // bytes are.
    if (img.Format != ifGlyph && item.Action) {
        item.Action->setProperty(ImageProperty[slot], bytes);
        item.Action->setProperty(FormatProperty[slot], static_cast<int>(img.Format));
    }
    // Data Qt cannot decode give an empty icon, not an error; the load goes on.
    return pm.isNull() ? QIcon() : QIcon(pm);
}

void Message(TCADApplication& app, const std::string& text) { app.Ui().ShowMessage(TMessageKind::Error, "", text); }

}  // namespace

// Empty data remove both properties, as Qt drops a dynamic property set to an invalid QVariant.
// The format must be a TQvifImageFormat value, since ImageOf casts it back. Without an action, or
// with a slot other than 0 and 1, nothing happens.
void SetItemImageData(TBarItem& item, int slot, const QByteArray& data, int format) {
    if (!item.Action || slot < 0 || slot > 1) return;
    item.Action->setProperty(ImageProperty[slot], data.isEmpty() ? QVariant() : QVariant(data));
    item.Action->setProperty(FormatProperty[slot], data.isEmpty() ? QVariant() : QVariant(format));
}

// Null when no bar was set or when no bar has the stored name any more.
QToolBar* DetachingBar(const TBarManager& bm, const TBarItem& item) {
    const QString name = item.Action ? item.Action->property(DetachingBarProperty).toString() : QString();
    return name.isEmpty() ? nullptr : bm.BarByName(name.toStdString());
}

// A null bar removes the setting.
void SetDetachingBar(TBarItem& item, const QToolBar* bar) {
    if (item.Action) item.Action->setProperty(DetachingBarProperty, bar ? bar->objectName() : QVariant());
}

// The first match in the manager's order, case included. The item stays owned by the manager.
TBarItem* GetItemByCaption(const TBarManager& bm, const std::string& caption) {
    for (const auto& i : bm.Items())
        if (i->Tag != 2 && i->Caption == caption) return i.get();
    return nullptr;
}

std::string GetUniqueItemCaption(const TBarManager& bm, const std::string& caption) {
    std::size_t cut = caption.size();
    while (cut > 0 && caption[cut - 1] >= '0' && caption[cut - 1] <= '9') --cut;
    const std::string base = caption.substr(0, cut);
    const std::string key = utf8::Upper(base);
    // The largest number in use plus one, whatever order the items come in.
    long long n = 1;
    for (const auto& i : bm.Items()) {
        // The length test also keeps the substr calls below from starting past the end, which
        // would throw.
        if (i->Tag == 2 || i->Caption.size() < base.size()) continue;
        if (utf8::Upper(i->Caption.substr(0, base.size())) != key) continue;
        const std::string rest = utf8::Trim(i->Caption.substr(base.size(), 128));
        // At most nine digits, so stoll cannot overflow; longer numbers and other endings are
        // passed over.
        if (rest.empty() || rest.size() > 9 ||
            !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        n = std::max(n, std::stoll(rest) + 1);
    }
    return base + std::to_string(n);
}

// "Draw Line" becomes "DRAW_LINE". ImageOf and GlyphOf both build resource names with it, so a
// picture stored by name is found again on loading.
std::string CommandImageName(const std::string& commandLine) {
    std::string s = utf8::Upper(commandLine);
    std::replace(s.begin(), s.end(), ' ', '_');
    return s;
}

// With add the file is merged into the present layout, otherwise it replaces the user's part and
// becomes the active one. A file that does not exist counts as success and changes nothing; false
// means that a message has been shown.
bool LoadInterface(TBarManager& bm, TCADApplication& app, const std::string& fileName, bool add) {
    std::error_code ec;
    if (!std::filesystem::exists(fileName, ec)) return true;
    // The whole file is read and checked before anything changes.
    TInterfaceFile f;
    try {
        std::ifstream in(fileName, std::ios::binary);
        if (!in) throw EInterfaceFile(LocStrings().L("Невозможно открыть файл ") + fileName);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        f = ReadInterfaceFile(bytes);
    } catch (const Exception& e) {
        Message(app, e.Message());
        return false;
    }

    if (!add) {
        // Runs downwards because each deletion shortens the list; the items still to be visited
        // keep their positions.
        for (std::size_t i = bm.Items().size(); i-- > 0;)
            if (bm.Items()[i]->Tag == 1) bm.DeleteItem(bm.Items()[i].get());
        // A copy of the list, so that deleting bars does not disturb the loop.
        const std::vector<QToolBar*> bars = bm.Bars();
        for (std::size_t i = bars.size(); i-- > 0;)
            if (BarTag(bars[i]) == 1) bm.DeleteBar(bars[i]);
    }

    auto categoryName = [&](std::int32_t index) {
        return index >= 0 && static_cast<std::size_t>(index) < bm.Categories.size() ? bm.Categories[index]
                                                                                    : std::string();
    };
    // Record points into f.Items, which must not change size until the drop-downs are filled at
    // the end.
    struct TPendingDropDown {
        TBarItem* Item;
        const TQvifItem* Record;
    };
    std::vector<TPendingDropDown> dropDowns;
    for (const TQvifItem& rec : f.Items) {
        // A reference on purpose: a new caption given below goes into the table itself, where
        // links find it by index.
        std::string& caption = f.Captions[rec.Caption];
        TBarItem* item = nullptr;
        bool made = false;
        if (!rec.DropDown) {
            // An item is taken over only when merging, and only if caption and command both match.
            // The same caption with another command becomes a new item under a numbered caption.
            TBarItem* existing = add ? GetItemByCaption(bm, caption) : nullptr;
            if (existing && existing->Description == rec.CommandLine) {
                item = existing;
            } else {
                // Later references to this line mean the new item.
                if (existing) caption = GetUniqueItemCaption(bm, caption);
                item =
                    &bm.AddButton(bm.UniqueName("bbtnUser"), caption, rec.CommandLine, categoryName(rec.Category), 1);
                made = true;
            }
        } else {
            TBarItem* existing = add ? GetItemByCaption(bm, caption) : nullptr;
            bool keepNew = !existing;
            if (existing && existing->Menu) {
                const std::vector<TLiveLink> links = LiveLinks(existing->Menu->actions());
                if (links.size() == rec.Links.size())
                    for (std::size_t k = 0; k < links.size(); ++k) {
                        const std::int32_t c = rec.Links[k].Caption;
                        if (links[k].Action->text().toStdString() != (c >= 0 ? f.Captions[c] : std::string()))
                            keepNew = true;
                    }
            }
            if (keepNew) {
                item = &bm.AddSubItem(bm.UniqueName("bsiUser"), caption, 1);
                item->Category = categoryName(rec.Category);
                made = true;
                dropDowns.push_back({item, &rec});
            } else {
                item = existing;
            }
        }
        item->SetCaption(caption);
        item->Hint = caption;
        if (item->Action) item->Action->setToolTip(Q(caption));
        if (made) {
            // An item taken over keeps its tag: a built-in item stays built in.
            item->Tag = 1;
            // Must come before the glyphs, because GlyphOf builds the resource name from
            // Description.
            item->Description = rec.DropDown ? std::string() : rec.CommandLine;
            bm.SetGlyphs(*item, GlyphOf(*item, rec.Image, 0), GlyphOf(*item, rec.LargeImage, 1));
        }
    }

    // Gathered here and handed to PlaceBars in one call, once all the bars of the file exist.
    std::vector<TBarManager::TBarPlace> places;
    for (const TQvifBar& rec : f.Bars) {
        const std::string& caption = f.BarCaptions[rec.Caption];
        QToolBar* bar = nullptr;
        bool made = false;
        // A user bar is created when missing, and looked for first only when merging. A built-in
        // bar is only looked up.
        if (rec.Tag != 0) {
            if (add) bar = BarByCaption(bm, caption);
            if (!bar) {
                bar = bm.AddBar(UniqueBarName(bm), caption, 1000 + rec.Row);
                SetBarTag(bar, 1);
                made = true;
            }
        } else {
            bar = BarByCaption(bm, caption);
        }
        // A built-in bar the window does not have is left out.
        if (!bar) continue;
        // The links from before this record, so that an item already on a bar taken over is not
        // added a second time.
        const std::vector<TLiveLink> present = LiveLinks(bar->actions());
        for (const TQvifLink& l : rec.Links) {
            TBarItem* item = l.Caption >= 0 ? GetItemByCaption(bm, f.Captions[l.Caption]) : nullptr;
            // Skips links without a caption, links to items the manager does not have, and links
            // stored as hidden.
            if (!item || !item->Action || !l.Visible) continue;
            const bool there = !made && std::any_of(present.begin(), present.end(),
                                                    [&](const TLiveLink& p) { return p.Action == item->Action; });
            if (!there) bm.Link(bar, *item, l.BeginGroup);
        }
        TBarManager::TBarPlace place;
        place.Bar = bar;
        place.Floating = rec.Docking == dsNone;
        place.Area = AreaOf(rec.Docking);
        place.Row = rec.Row;
        // The offset along the side the bar is docked at: at the left or right edge the distance
        // from the top, else the distance from the left.
        place.Along =
            place.Area == Qt::LeftToolBarArea || place.Area == Qt::RightToolBarArea ? rec.DockedTop : rec.DockedLeft;
        place.TopLeft = QPoint(rec.FloatingLeft, rec.FloatingTop);
        places.push_back(place);
        bar->setVisible(rec.Visible);
    }
    bm.PlaceBars(places);

    // Comes last because a drop-down may list items recorded after it, and its detaching bar may
    // have been made in the loop above.
    for (const TPendingDropDown& d : dropDowns) {
        const TQvifItem& rec = *d.Record;
        if (rec.Detachable && rec.DetachingBar >= 0)
            if (QToolBar* b = BarByCaption(bm, f.BarCaptions[rec.DetachingBar]))
                d.Item->Action->setProperty(DetachingBarProperty, b->objectName());
        for (const TQvifLink& l : rec.Links) {
            TBarItem* item = l.Caption >= 0 ? GetItemByCaption(bm, f.Captions[l.Caption]) : nullptr;
            // The comparison with d.Item keeps a menu from containing itself.
            if (item && item != d.Item && item->Action && l.Visible) bm.Link(*d.Item, *item, l.BeginGroup);
        }
    }

    // A merged file does not become the active one: the path for the next save and the stored
    // setting stay as they were.
    if (!add) {
        app.AInterfaceFile = fileName;
        app.Store().WriteString(app.AppSettingsRegistryKey(), "ActiveInterface", fileName);
    }
    return true;
}

bool SaveInterface(TBarManager& bm, TCADApplication& app) {
    TInterfaceFile f;
    // Built-in items are listed as well, since links refer to them, but only those of tag 1 get a
    // record below. Both tables have to be complete before any index into them is taken.
    for (const auto& i : bm.Items())
        if (Listed(*i)) f.Captions.push_back(i->Caption);
    for (QToolBar* b : bm.Bars()) f.BarCaptions.push_back(BarCaption(b));
    auto linksOf = [&](const QList<QAction*>& actions) {
        std::vector<TQvifLink> out;
        for (const TLiveLink& l : LiveLinks(actions)) {
            const TBarItem* item = bm.ItemOf(l.Action);
            // Actions that belong to no item of the manager are left out.
            if (!item) continue;
            TQvifLink link;
            link.ItemTag = static_cast<std::uint8_t>(item->Tag);
            // Captions of tag 2 items are not in the table, so -1 is stored, and LoadInterface
            // skips such a link.
            link.Caption = item->Tag == 2 ? -1 : QvifIndex(f.Captions, item->Caption);
            link.BeginGroup = l.BeginGroup;
            out.push_back(link);
        }
        return out;
    };
    for (const auto& i : bm.Items()) {
        if (i->Tag != 1 || !Listed(*i)) continue;
        TQvifItem rec;
        rec.Caption = QvifIndex(f.Captions, i->Caption);
        const auto cat = std::find(bm.Categories.begin(), bm.Categories.end(), i->Category);
        // A category the manager does not know is stored as 0, the first one.
        rec.Category = cat == bm.Categories.end() ? 0 : static_cast<std::int32_t>(cat - bm.Categories.begin());
        rec.DropDown = i->Kind == TBarItemKind::SubItem;
        if (rec.DropDown) {
            const QString detach = i->Action ? i->Action->property(DetachingBarProperty).toString() : QString();
            // A bar deleted since then is not found, and the drop-down is saved as not detachable.
            if (QToolBar* b = detach.isEmpty() ? nullptr : bm.BarByName(detach.toStdString())) {
                rec.Detachable = true;
                rec.DetachingBar = QvifIndex(f.BarCaptions, BarCaption(b));
            }
            if (i->Menu) rec.Links = linksOf(i->Menu->actions());
        } else {
            rec.CommandLine = i->Description;
        }
        rec.Image = ImageOf(*i, 0);
        rec.LargeImage = ImageOf(*i, 1);
        f.Items.push_back(std::move(rec));
    }
    // Runs through the bars in the order their captions were listed, which gives the one record
    // per caption the format needs.
    for (QToolBar* b : bm.Bars()) {
        TQvifBar rec;
        rec.Caption = QvifIndex(f.BarCaptions, BarCaption(b));
        rec.Tag = static_cast<std::uint8_t>(BarTag(b) == 1 ? 1 : 0);
        // QuickCustomizing keeps its default of false here, so links are stored for user bars
        // alone.
        if (rec.HasLinks()) rec.Links = linksOf(b->actions());
        // Asks isHidden because isVisible is also false for a shown bar while its window is
        // hidden.
        rec.Visible = !b->isHidden();
        // Capped to fit the single byte of the format: row 300 is stored as 255.
        rec.Row = static_cast<std::uint8_t>(std::min(bm.BarRow(b), 255));
        // Floating is tested first, as DockingOf would report an area for such a bar too.
        rec.Docking = b->isFloating() ? dsNone : DockingOf(b);
        rec.DockedLeft = b->x();
        rec.DockedTop = b->y();
        if (b->isFloating()) {
            rec.FloatingLeft = b->x();
            rec.FloatingTop = b->y();
            rec.FloatingWidth = b->width();
            rec.FloatingHeight = b->height();
        }
        f.Bars.push_back(std::move(rec));
    }
    try {
        // Thrown inside the try so that a missing path is reported in the same way as a failed
        // write.
        if (app.AInterfaceFile.empty()) throw EInterfaceFile(LocStrings().L("Не задан файл интерфейса"));
        const std::vector<std::uint8_t> bytes = WriteInterfaceFile(f);
        // Written beside the old file and renamed over it: a failed write keeps the last good one.
        WriteFileAtomically(app.AInterfaceFile,
                            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const std::exception& e) {
        Message(app, e.what());
        return false;
    }
    return true;
}

// When the set file is gone, the standard layout in the program's "Interfaces" folder takes its
// place. If that is missing too, the path stays empty, nothing is loaded, and SaveInterface will
// report that no file is set.
void LoadActiveInterface(TBarManager& bm, TCADApplication& app) {
    std::error_code ec;
    if (!app.AInterfaceFile.empty() && !std::filesystem::exists(app.AInterfaceFile, ec)) {
        app.AInterfaceFile.clear();
        const std::filesystem::path standard =
            std::filesystem::path(app.AppExeDirectory()) / "Interfaces" / (LocStrings().L("Стандартный") + ".qvif");
        if (std::filesystem::exists(standard, ec)) app.AInterfaceFile = standard.string();
    }
    // The result can be dropped, since LoadInterface has already shown any error. As it replaces
    // the layout, it also stores the path in the settings.
    if (!app.AInterfaceFile.empty()) LoadInterface(bm, app, app.AInterfaceFile, false);
}

}  // namespace cvp

#pragma once
// The interface layout of the main window's bars: the user's bars and items (tag 1) with their
// command lines and images, and the place and visibility of every bar, written to and read from
// ".qvif" files (InterfaceFile.h). A replacing load frees the user's bars and items first and makes
// the file the active layout ("ActiveInterface"); an adding load merges the file's bars and items
// into the present ones. A damaged or unreadable file is refused with a message before anything
// changes.
#include "engine/forms/main/BarManager.h"

#include <QByteArray>

#include <string>

class QToolBar;

namespace cvp {

class TCADApplication;

// The first item, in the manager's order, whose tag is not 2 and whose caption is the text
// (case-sensitive); none when there is none.
TBarItem* GetItemByCaption(const TBarManager& bm, const std::string& caption);
// The caption's base (without its trailing number) followed by a number no item of that base
// carries yet.
std::string GetUniqueItemCaption(const TBarManager& bm, const std::string& caption);
// The icon (format 1) or PNG (format 2) bytes an item's glyph of a size (slot 0 normal, 1 large)
// was made from, kept for the next save; empty data drops them (the glyph is then saved as it is).
void SetItemImageData(TBarItem& item, int slot, const QByteArray& data, int format);
// The drop-down item's detaching bar (the bar its torn-off menu becomes), or none.
QToolBar* DetachingBar(const TBarManager& bm, const TBarItem& item);
void SetDetachingBar(TBarItem& item, const QToolBar* bar);

// The resource name of a command line's image: upper case, blanks as "_".
std::string CommandImageName(const std::string& commandLine);

// True when the file was read (or is missing, which changes nothing).
bool LoadInterface(TBarManager& bm, TCADApplication& app, const std::string& fileName, bool add);
// Writes the layout to the active layout file; false (with a message) when it cannot be written.
bool SaveInterface(TBarManager& bm, TCADApplication& app);
// Preparation: the active layout file (or the standard one beside the program) loaded in replace
// mode.
void LoadActiveInterface(TBarManager& bm, TCADApplication& app);

}  // namespace cvp

#pragma once
// Qt's text edits (QTextEdit, QPlainTextEdit; Qt 6.4) read the first format of what is pasted
// without checking that there is one: a paste from a clipboard that offers no format (a desktop
// whose clipboard has no owner, or an empty selection under the middle button) ends the program
// with SIGSEGV. The guard, an event filter of the application object, swallows such a paste, which
// has nothing to insert; every other paste passes. Part of cvp_infrastructure_gui; UI thread only.

namespace cvp {

// Installs the guard once per application object (a second call keeps the first); false when
// there is no application object.
bool InstallEmptyPasteGuard();

}  // namespace cvp

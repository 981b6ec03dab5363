#pragma once
// What `make explore` sees of a running program from outside. With the environment variable
// CVP_EXPLORE_PROBE naming a file, the program keeps in that file a snapshot of its visible
// windows (rewritten whole, by a rename, whenever it changes), a line each, tab-separated:
//   seq <n>                                      first line; n grows with every snapshot
//   window <id> <class> <x y w h> <title> <kind> kind: main, dialog (modal), popup, tool, save, open,
//                                                message
//   title <id> <x y w h> <text> <enabled>        a menu bar's title
//   item <id> <x y w h> <text> <enabled> <sub>   an item of an open menu (sub 1: a submenu) or
//                                                drop-down list
//   button <id> <x y w h> <text> <enabled>       a push or tool button (text or tool tip)
//   keyin <id> <x y w h>                         the key-in line (an edit named peCommands)
//   view <id> <x y w h>                          an OpenGL view
//   dock <id> <x y w h> <name> <classes>         a dock or a main window's middle (by its object
//                                                name), the program's classes of its shown parts
//   edit <id> <x y w h>                          a file dialog's file name
//   filter <id> <name filter>                    a file dialog's filters, the chosen one first
//   text <id> <text>                             a message's text (labels of a dialog)
// and appends to <file>.log a line for each window shown: "shown <class> <kind> <title> <text>".
// (CvCAD adds <file>.commands, its registered commands, and notes each command's start in
// <file>.log.) Without the variable nothing is installed. Part of cvp_infrastructure_gui; UI thread only.

namespace cvp {

// Installs the probe once per application object when CVP_EXPLORE_PROBE is set; false otherwise.
bool InstallExploreProbe();

}  // namespace cvp

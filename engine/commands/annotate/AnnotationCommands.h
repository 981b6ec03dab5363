#pragma once
// The annotation commands of the engine: texts and text nodes with the text editor, text editing,
// callouts and leaders, dimensions, tables with their properties dialog.
namespace cvp {

class TCommandManager;

// Registers the tool-window class of the text editor and every annotation command, in this
// order: texts, dimensions, callouts, tables.
void RegisterAnnotationCommands(TCommandManager& cm);

}  // namespace cvp

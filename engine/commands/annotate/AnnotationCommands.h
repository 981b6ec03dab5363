#pragma once
// The annotation commands of the engine: texts and text nodes with the text editor, text editing,
// callouts and leaders, dimensions, tables with their properties dialog. The Qt side registers
// the editor's and the dialog's windows and the panels' views (AnnotationPanelViews.h).
namespace cvp {

class TCommandManager;

// Registers every annotation command, in this order: texts, dimensions, callouts, tables.
void RegisterAnnotationCommands(TCommandManager& cm);

}  // namespace cvp

#pragma once

class CMainFrame;
class CObjCtrlView;

// Puts the tree pane into the main window's dock "Объекты управления": it follows the window's
// database (loaded when one opens, emptied when it closes), reports its device count to the
// window, and closes the windows of the devices it deletes.
CObjCtrlView* InstallObjCtrlView(CMainFrame& frame);
// The pane of the window; null when none is installed.
CObjCtrlView* FindObjCtrlView(const CMainFrame& frame);

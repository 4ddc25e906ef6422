#pragma once

// Command ids of the window program. Every command is one QAction carrying its id (see
// CMainFrame::Action); ribbon, accelerators, menus and toolbars share it.
enum CommandId : int {
    // Databases
    ID_DB_CTRL_NEW = 32776,
    ID_DB_CTRL_OPEN = 32777,

    // Device data
    ID_BUTTON_READ_CUR = 32819,
    ID_BUTTON_READ_CUR_PAR = 32828,
    ID_BUTTON_READ_ARCH_H = 32829,
    ID_BUTTON_READ_PARAM = 32831,
    ID_BUTTON_READ_ALL = 32820,
    ID_BUTTON_SET_DIAP_RD = 32827,
    ID_BUTTON_WRITE_CUR = 32823,
    ID_FILE_SAVE_CUR = 32832,

    // Service
    ID_BUTTON_TIME_SYNC = 32774,
    ID_BUTTON_TIME_SYNC_FULL = 32822,
    ID_BUTTON_SET_NET_ADDR = 32835,
    ID_BUTTON_SET_PARAM_COM = 32836,
    ID_BUTTON_SET_PARAM_COM_STD = 32837,
    ID_BUTTON_CTRL_FLAP = 32839,
    ID_BUTTON_CHECK_STAT_DEV = 32838,

    // View
    ID_VIEW_TREEOBJCTRL = 32845,
    ID_VIEW_OUTPUTWND = 149,
    ID_VIEW_STATUS_BAR = 59393,

    // Looks
    ID_VIEW_APPLOOK_WIN_2000 = 205,
    ID_VIEW_APPLOOK_OFF_XP = 206,
    ID_VIEW_APPLOOK_WIN_XP = 207,
    ID_VIEW_APPLOOK_OFF_2003 = 208,
    ID_VIEW_APPLOOK_VS_2005 = 209,
    ID_VIEW_APPLOOK_VS_2008 = 210,
    ID_VIEW_APPLOOK_OFF_2007_BLUE = 215,
    ID_VIEW_APPLOOK_OFF_2007_BLACK = 216,
    ID_VIEW_APPLOOK_OFF_2007_SILVER = 217,
    ID_VIEW_APPLOOK_OFF_2007_AQUA = 218,
    ID_VIEW_APPLOOK_WINDOWS_7 = 219,

    // Framework commands
    ID_WINDOW_MANAGER = 131,
    ID_WINDOW_NEW = 57648,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE = 57603,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_DIRECT = 57608,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_EDIT_COPY = 57634,
    ID_EDIT_FIND = 57636,
    ID_EDIT_REPEAT = 57640,

    // Object tree pane
    ID_OBJ_ADD_NET = 32790,
    ID_OBJ_ADD_OBJ = 32791,
    ID_OBJ_CHANGE_OBJ = 32792,
    ID_OBJ_DELETE_OBJ = 32793,
    ID_OBJ_DELETE = 32795,
    ID_OBJ_ADD = 32796,
    ID_OBJ_ADD_DEV = 32798,
    ID_OBJ_CHANGE_NET = 32803,
    ID_OBJ_DELETE_NET = 32804,
    ID_OBJ_CHANGE_DEV = 32808,
    ID_OBJ_DELETE_DEV = 32809,
    ID_OBJ_PROPERTIES = 32810,
    ID_OBJ_OPEN_DEV = 32815,

    // Networks: connection test and device scan
    ID_NET_CHECK_LINK = 33050,
    ID_NET_SCAN = 33051,

    // Settings history, copy and visit report
    ID_BUTTON_PARAM_HISTORY = 33100,
    ID_OBJ_COPY_SETTINGS = 33101,
    ID_BUTTON_VISIT_REPORT = 33102,
    ID_OBJ_VISIT_REPORT = 33103,
};

// The look ids offered by the ribbon's "Стиль" menu and the default at first start.
inline constexpr int kFirstOfferedLook = ID_VIEW_APPLOOK_OFF_2007_BLUE;
inline constexpr int kLastOfferedLook = ID_VIEW_APPLOOK_WINDOWS_7;
inline constexpr int kDefaultLook = ID_VIEW_APPLOOK_VS_2008;

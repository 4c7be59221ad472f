// The private window messages between the program's windows: numbers, codes and
// who posts or sends them. Every handler returns 0.
#pragma once

#include "platform/core/wintypes.h"

// To the main frame; wParam = stage, lParam = argument. Always posted.
constexpr UINT WM_STAGE_SWITCH = WM_USER + 0x501;  // 0x901
constexpr WPARAM STAGE_MAIN_MENU = 0;
constexpr WPARAM STAGE_OPEN_SAVED = 1;
constexpr WPARAM STAGE_PRINT_WIZARD = 2;
constexpr WPARAM STAGE_TEMPLATES = 3;
constexpr WPARAM STAGE_CARD_EDITOR = 4;  // lParam 1 = new card from the chosen template, 0 = the chosen saved card
constexpr WPARAM STAGE_CHOOSE_KIND = 5;
constexpr WPARAM STAGE_QUIT = 6;

// Child to owner; wParam = notification code, lParam = data. Posted; 14, 15, 16 sent.
constexpr UINT WM_CHILD_NOTIFY = WM_USER + 0x502;  // 0x902
constexpr WPARAM NOTIFY_KIND_CANCELLED = 0;
constexpr WPARAM NOTIFY_TEMPLATE_CLICK = 0;
constexpr WPARAM NOTIFY_TEMPLATE_DBLCLK = 1;
constexpr WPARAM NOTIFY_KIND_CHOSEN = 3;
constexpr WPARAM NOTIFY_STEP_TITLE = 7;       // lParam = name of a step title picture
constexpr WPARAM NOTIFY_SAVE_REQUEST = 8;
constexpr WPARAM CELL_CLICK = 12;             // also wParam of WM_CELL_CLICK
constexpr WPARAM CELL_DBLCLK = 13;
constexpr WPARAM NOTIFY_SIZED_SCAN = 14;      // sent; lParam = global-memory picture, the receiver copies and frees it
constexpr WPARAM NOTIFY_DRIVER_SCAN = 15;     // sent; same ownership
constexpr WPARAM NOTIFY_CAMERA_PICTURE = 16;  // sent; lParam = picture the receiver takes over
constexpr WPARAM NOTIFY_STORED_PICTURE = 18;  // posted; lParam = picture the receiver takes over

// Thumbnail cell to its list; wParam = CELL_CLICK or CELL_DBLCLK, lParam = cell index on the page.
constexpr UINT WM_CELL_CLICK = WM_USER + 0x504;  // 0x904

// Owner down to a screen or page; wParam = command or card row, lParam = argument.
constexpr UINT WM_PAGE_COMMAND = WM_USER + 0x505;  // 0x905
constexpr WPARAM PAGE_CMD_OPEN_KIND_POPUP = 5;
constexpr WPARAM PAGE_CMD_CLOSE_REQUEST = 6;
constexpr WPARAM PAGE_CMD_PHOTO_STATE = 17;  // lParam 1 photo in slot 1, 2 photo in slot 4, 0 none

// Picture buttons to their owner; wParam = button id, lParam = button value.
constexpr UINT WM_BUTTON_PRESSED = 0x1401;
constexpr UINT WM_BUTTON_CLICKED = 0x1402;
constexpr UINT WM_BUTTON_CANCELLED = 0x1403;
constexpr UINT WM_BUTTON_REPEAT = 0x1404;
constexpr UINT WM_BUTTON_LATCHED = 0x1405;
constexpr UINT WM_BUTTON_DBLCLK = 0x1406;

// Slider thumb to its track, and track to its owner (wParam = slider number, lParam = 0..255).
constexpr UINT WM_SLIDER_THUMB = WM_USER + 1;  // 0x401
constexpr WPARAM SLIDER_DRAG_BEGIN = 1;
constexpr WPARAM SLIDER_DRAG_END = 2;
constexpr WPARAM SLIDER_DRAG_MOVE = 3;
constexpr UINT WM_SLIDER_CHANGED = WM_USER + 2;  // 0x402

// Sent by a job to the wait dialog; wParam = percent done.
constexpr UINT WM_WAIT_PROGRESS = WM_USER + 100;  // 0x464

// Sent by the layer window to its parent; wParam = canvas layer of the selected object.
constexpr UINT WM_LAYER_DBLCLK = WM_USER + 300;  // 0x52C

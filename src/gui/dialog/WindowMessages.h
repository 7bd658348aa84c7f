#pragma once

#include <QString>

class QWidget;

namespace orvane::gui {

class Dialog;

// Messages between dialogs; both parameters are always 0, so only the number travels.
inline constexpr int WM_USER = 0x0400;
inline constexpr int WM_PORTRAIT_ALLY = WM_USER + 11;   // to the ally page: a portrait was chosen
inline constexpr int WM_PORTRAIT_ENEMY = WM_USER + 12;  // to the enemy page: likewise
inline constexpr int WM_MAP_CHAPTER = WM_USER + 13;     // to the "MAP" window: the chapter changed

inline const char* const kMainWindowCaption = "Orvane Modifiers V2.0";
inline const char* const kTabControlIdProperty = "controlId";
inline constexpr int kMainTabControlId = 1164;

// The visible top-level window with this caption, or nullptr.
QWidget* findTopLevelWindow(const QString& caption);

// The pages of the main window's tab control, addressed in their creation order (0 = ally page,
// 1 = item page, 2 = class page, 3 = enemy page); nullptr when there is no such page.
Dialog* mainWindowPage(int creationIndex);

// Delivers `message` synchronously; returns whether the target handled it.
bool sendMessage(QWidget* target, int message);

// Finds the page as above and delivers `message` to it.
bool sendToMainWindowPage(int creationIndex, int message);

}  // namespace orvane::gui

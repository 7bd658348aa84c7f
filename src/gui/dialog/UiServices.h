#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace orvane::gui {

// Caption of every message box: the program file's name without extension.
inline const char* const kAppTitle = "Orvane";

enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

// Message boxes and the open-file dialog. The editor uses the Qt implementation; tests install
// one that answers from a script and records what was asked.
class UiServices {
public:
    virtual ~UiServices() = default;

    // A modal message box captioned "Orvane": OK only, or Yes/No with the question icon.
    virtual MessageAnswer message(QWidget* owner, const QString& text,
                                  MessageButtons buttons = MessageButtons::Ok) = 0;

    // The open-file dialog for an existing file; `filter` as Qt writes it, "Name (*.ext)".
    // Returns the chosen file's full path, or nothing when the user cancels.
    virtual std::optional<QString> openFile(QWidget* owner, const QString& filter) = 0;

    // The save-file dialog, proposing `suggested` (a file name or a full path); it asks before
    // replacing a file. Returns the chosen path, or nothing when the user cancels.
    virtual std::optional<QString> saveFile(QWidget* owner, const QString& suggested,
                                            const QString& filter) = 0;
};

// The services in use (Qt's message boxes and file dialog unless replaced).
UiServices& ui();

// Replaces the services; nullptr restores Qt's. The caller keeps ownership.
void setUi(UiServices* services);

}  // namespace orvane::gui

#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>

#include "gui/dialog/UiServices.h"

namespace orvane::test {

// Message boxes and file dialogs answered from a script, with every text recorded. Installed for
// the lifetime of the object.
class ScriptedUi : public orvane::gui::UiServices {
public:
    ScriptedUi() { orvane::gui::setUi(this); }
    ~ScriptedUi() override { orvane::gui::setUi(nullptr); }

    orvane::gui::MessageAnswer message(QWidget*, const QString& text,
                                       orvane::gui::MessageButtons buttons) override {
        messages << text;
        if (buttons == orvane::gui::MessageButtons::Ok) return orvane::gui::MessageAnswer::Ok;
        const bool yes = yesNoAnswers.empty() ? false : yesNoAnswers.front();
        if (!yesNoAnswers.empty()) yesNoAnswers.pop_front();
        return yes ? orvane::gui::MessageAnswer::Yes : orvane::gui::MessageAnswer::No;
    }

    std::optional<QString> openFile(QWidget*, const QString& filter) override {
        filters << filter;
        std::optional<QString> answer;  // cancel when nothing is scripted
        if (!fileAnswers.empty()) {
            answer = fileAnswers.front();
            fileAnswers.pop_front();
        }
        return answer;
    }

    // The save dialog takes the same scripted answers; what it proposed is kept.
    std::optional<QString> saveFile(QWidget* owner, const QString& suggested,
                                    const QString& filter) override {
        proposed << suggested;
        return openFile(owner, filter);
    }

    QStringList messages;
    QStringList filters;
    QStringList proposed;
    std::deque<bool> yesNoAnswers;
    std::deque<std::optional<QString>> fileAnswers;
};

}  // namespace orvane::test

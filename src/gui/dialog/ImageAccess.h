#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/check/Check.h"
#include "core/image/ImageContext.h"
#include "core/image/ImageFile.h"

class QWidget;

namespace orvane::gui {

inline const char* const kImageMissingMessage = "没有打开镜像文件，或者其它进程正在使用镜像";
// A restore whose reference bytes could not be read writes nothing (never zeros in their place).
inline const char* const kReferenceUnreadableMessage =
    "无法读取镜像中的原始数据，没有写入任何内容。";
inline const char* const kWriteFailedMessage = "写入镜像文件失败（%1），镜像可能只修改了一部分。";
// A failed write that was put back; a change written whole whose end the journal could not
// record (the next opening rolls it back).
inline const char* const kWriteFailedRestoredMessage = "写入镜像文件失败（%1），镜像已还原。";
inline const char* const kWriteCompleteUnmarkedMessage =
    "无法在撤销记录中记下修改已完成（%1）：镜像已完整写入，下次打开镜像时将被还原。";
inline const char* const kWrongSizeMessage =
    "镜像文件的大小是%1字节，不是本修改器接受的大小（1079601152或4321804288字节），没有读写镜像。";
inline const char* const kSizeChangedMessage =
    "镜像文件的大小已经改变（现在是%1字节），请重新打开镜像。";
inline const char* const kJournalFailedMessage = "无法写入撤销记录（%1），镜像没有修改。";
inline const char* const kInterruptedRolledBackMessage = "上次的修改被中断，已还原：%1";
// An interrupted undo or redo rolled back leaves the edit as it stood before it.
inline const char* const kInterruptedUndoRolledBackMessage =
    "上次的撤销被中断，已还原，以下修改仍然有效：%1";
inline const char* const kInterruptedRedoRolledBackMessage =
    "上次的重做被中断，已还原，以下修改仍为已撤销：%1";
inline const char* const kInterruptedLeftMessage =
    "上次的修改被中断，但其数据已被其它程序改变，没有还原：%1";
inline const char* const kInterruptedUndoLeftMessage =
    "上次的撤销被中断，但其数据已被其它程序改变，没有还原：%1";
inline const char* const kInterruptedRedoLeftMessage =
    "上次的重做被中断，但其数据已被其它程序改变，没有还原：%1";
inline const char* const kInterruptedFailedMessage = "上次的修改被中断，无法还原（%1）。";
inline const char* const kJournalSetAsideMessage =
    "撤销记录无法使用，已另存并开始新的撤销记录（%1）。";

// Every window's image access, one open–transfer–close cycle per operation, telling the user
// (in a message box owned by `owner`) what went wrong.

// Puts back an operation on the image that never ended (the editor or a command was killed
// part-way) and says so once; nothing when there was none.
void recoverOrTell(QWidget* owner, const core::ImageContext& image);

// Opens the image in use, after recoverOrTell; shows the image-missing message when it cannot. An
// image of a size the editor does not accept, or of another size than when it was chosen (its base
// offset would be wrong), is refused with a message naming its size: nothing is read or written.
std::optional<core::ImageFile> openImageOrTell(QWidget* owner, const core::ImageContext& image,
                                               core::OpenMode mode);

// What is wrong with the size of the open `file` for the editor's use, as the message says it;
// nothing when its size is the one the image was chosen with.
std::optional<QString> sizeProblem(const core::ImageContext& image, const core::ImageFile& file);

// Writes `bytes` at `position` as one journaled operation (`operation` names it in the undo
// history) and tells the user when the journal or the write failed.
bool writeImageOrTell(QWidget* owner, const core::ImageContext& image, core::ImageFile& file,
                      std::uint64_t position, std::span<const std::uint8_t> bytes,
                      const std::string& operation);

// Several runs written as one operation: one entry of the undo history, all or nothing.
struct ImageWrite {
    std::uint64_t position;
    std::vector<std::uint8_t> bytes;
};
bool writeImageOrTell(QWidget* owner, const core::ImageContext& image, core::ImageFile& file,
                      const std::vector<ImageWrite>& writes, const std::string& operation);

}  // namespace orvane::gui

namespace orvane::gui {

// Told after a write through writeImageOrTell that introduced findings of the data check what
// they are (`owner` is the window that wrote); none is told while none is set. The main window
// sets it for the notice after a confirm.
using WriteObserver = std::function<void(QWidget* owner, const core::check::Impact& impact)>;
void setWriteObserver(WriteObserver observer);

}  // namespace orvane::gui

#include <gtest/gtest.h>

#include <array>

#include "core/image/ImageSize.h"
#include "gui/dialog/Page.h"
#include "support/ScriptedUi.h"
#include "support/TestImage.h"

using namespace orvane::gui;
using namespace orvane::test;
using orvane::core::OpenMode;

namespace {

const DialogTemplate kPageTemplate{901, nullptr, 100, 50, {}, true};
constexpr std::uint64_t kRecord = 0xD395CC;

// A page of one byte, enough to see where loads and confirms land.
class BytePage : public Page {
public:
    using Page::Page;
    int loads = 0;
    std::uint8_t value = 0;
    std::uint64_t position = 0;

    void load() {
        auto file = openImage(OpenMode::Read);
        if (!file) return;
        position = orvane::core::imagePosition(m_image.baseOffset(), kRecord);
        std::array<std::uint8_t, 1> b{};
        file->read(position, b);
        value = b[0];
        ++loads;
        rememberLoad();
    }
    bool confirm(std::uint8_t newValue, OpenMode mode = OpenMode::ReadWrite) {
        if (!recordStillCurrent()) return false;
        auto file = openImage(mode);
        if (!file) return false;
        const std::array<std::uint8_t, 1> b{newValue};
        return writeImage(*file, position, b, "byte");
    }
    void reloadRecord() override { load(); }
};

const QString kMissing = QString::fromUtf8(kImageMissingMessage);

}  // namespace

TEST(Page, NoImageOrLockedImageShowsImageMissingAndChangesNothing) {
    ScriptedUi scripted;
    orvane::core::ImageContext context;
    BytePage page(kPageTemplate, context);
    page.load();
    EXPECT_EQ(scripted.messages, QStringList{kMissing});

    TestImage image;
    image.put(kRecord, {42});
    context.setImagePath(image.path());
    context.setProgramDir(image.dir().path());
    context.checkSize();
    page.load();
    EXPECT_EQ(page.value, 42);
    {
        ForeignLock lock(image.path());
        EXPECT_FALSE(page.confirm(7));
        page.load();
    }
    EXPECT_EQ(scripted.messages, (QStringList{kMissing, kMissing, kMissing}));
    EXPECT_EQ(page.loads, 1);
    EXPECT_EQ(image.get(kRecord, 1)[0], 42);
}

TEST(Page, AJournalThatCannotBeWrittenStopsTheWrite) {
    ScriptedUi scripted;
    TestImage image;
    image.put(kRecord, {5});
    orvane::core::ImageContext context;
    context.setImagePath(image.path());
    // The program directory is a file: no Journal/ can be made in it.
    context.setProgramDir(image.path());
    BytePage page(kPageTemplate, context);
    page.load();
    EXPECT_FALSE(page.confirm(9));
    ASSERT_EQ(scripted.messages.size(), 1);
    EXPECT_TRUE(scripted.messages.front().startsWith(QString::fromUtf8("无法写入撤销记录")))
        << scripted.messages.front().toStdString();
    EXPECT_EQ(image.get(kRecord, 1)[0], 5);
}

TEST(Page, FailedWriteIsReportedNotSilent) {
    ScriptedUi scripted;
    TestImage image;
    orvane::core::ImageContext context;
    context.setImagePath(image.path());
    context.setProgramDir(image.dir().path());
    BytePage page(kPageTemplate, context);
    page.load();
    EXPECT_FALSE(page.confirm(9, OpenMode::Read));  // a handle that cannot write
    ASSERT_EQ(scripted.messages.size(), 1);
    EXPECT_TRUE(scripted.messages.front().startsWith(QString::fromUtf8("写入镜像文件失败")));
}

TEST(Page, ConfirmAfterAnotherImageReloadsInsteadOfWritingAtTheOldPosition) {
    ScriptedUi scripted;
    TestImage small, large(TestImage::kLarge);
    small.put(kRecord, {1});
    large.put(0xC0000000 + kRecord, {2});
    orvane::core::ImageContext context;
    context.setImagePath(small.path());
    context.setProgramDir(small.dir().path());
    context.checkSize();
    BytePage page(kPageTemplate, context);
    page.load();

    context.setImagePath(large.path());
    context.checkSize();
    EXPECT_FALSE(page.confirm(99));
    EXPECT_EQ(scripted.messages, QStringList{QString::fromUtf8(kImageChangedMessage)});
    EXPECT_EQ(page.value, 2);                // shows the record of the image in use now
    EXPECT_EQ(large.get(kRecord, 1)[0], 0);  // nothing written at the small image's position
    EXPECT_EQ(large.get(0xC0000000 + kRecord, 1)[0], 2);

    EXPECT_TRUE(page.confirm(99));  // after the reload, confirm goes through at the new position
    EXPECT_EQ(large.get(0xC0000000 + kRecord, 1)[0], 99);
    EXPECT_EQ(small.get(kRecord, 1)[0], 1);
}

// A file of a size the editor does not take is refused with its size and the accepted sizes,
// not as a missing image; so is an image whose size changed since it was chosen (its base
// offset would be wrong). Nothing is read or written.
TEST(Page, AnImageOfTheWrongSizeIsRefusedWithItsSize) {
    struct Case {
        const char* name;
        std::uint64_t chosenSize, sizeNow;
        const char* message;
    };
    const Case cases[] = {
        {"wrong size from the start", 100'000'000, 100'000'000,
         "镜像文件的大小是100000000字节，不是本修改器接受的大小（1079601152或4321804288字节），没有"
         "读写镜像。"},
        {"cut short after it was chosen", TestImage::kSmall, 20'000'000,
         "镜像文件的大小是20000000字节，不是本修改器接受的大小（1079601152或4321804288字节），没有"
         "读写镜像。"},
        {"the small image became a large one", TestImage::kSmall, TestImage::kLarge,
         "镜像文件的大小已经改变（现在是4321804288字节），请重新打开镜像。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUi scripted;
        TestImage image(c.chosenSize);
        orvane::core::ImageContext context;
        context.setImagePath(image.path());
        context.setProgramDir(image.dir().path());
        context.checkSize();
        makeSparseFile(image.path(), c.sizeNow);
        image.put(kRecord, {42});
        BytePage page(kPageTemplate, context);
        page.load();
        EXPECT_FALSE(page.confirm(7));
        EXPECT_EQ(page.loads, 0);
        EXPECT_EQ(scripted.messages,
                  (QStringList{QString::fromUtf8(c.message), QString::fromUtf8(c.message)}));
        EXPECT_EQ(image.get(kRecord, 1)[0], 42);
    }
}

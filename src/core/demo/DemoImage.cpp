#include "demo/DemoImage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "demo/DemoEnemies.h"
#include "demo/DemoTables.h"
#include "image/ImageFile.h"
#include "image/ImageSize.h"

namespace orvane::core {

bool createDemoImage(const std::string& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST) return true;
        if (error) *error = path + ": " + std::strerror(errno);
        return false;
    }
    // Sparse: only the tables written below take space on the disk.
    const bool ok = ::ftruncate(fd, static_cast<off_t>(kSmallImageSize)) == 0;
    if (!ok && error) *error = path + ": " + std::strerror(errno);
    ::close(fd);
    if (!ok) {
        ::unlink(path.c_str());
        return false;
    }
    auto image = ImageFile::open(path, OpenMode::ReadWrite);
    if (!image || !writeDemoClassTable(*image) || !writeDemoItemTable(*image) ||
        !writeDemoAllyTables(*image) ||
        !writeDemoEnemyBlocks(*image)) {
        if (error) *error = path + ": cannot write the demo tables";
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

}  // namespace orvane::core

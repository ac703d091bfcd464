/*
 * Tests writeFileSafely, which returns 0 on success or an errno value on refusal, inside a
 * temporary folder. The tests cover five cases: refusals that leave old files alone, a replacement
 * through a renamed temporary, symlinks followed to their targets, in-place overwrites in a
 * read-only folder, and two threads saving one file while a reader checks it. The fixture gives
 * path helpers and a scan that fails on any leftover ".tmp" entry. Runs that need
 * testing::runUnprivileged restore the folder's permissions first and skip when no result comes
 * back.
 */
#include "platform/files/atomicfile.h"

#include <QDir>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/unprivileged.h"

namespace fs = std::filesystem;

namespace orvela {
namespace {

class WriteFileSafelyTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Members initialise in declaration order, so dir already exists when root is built from its
    // path.
    fs::path root = dir.path().toStdString();

    std::string at(const std::string& name) const { return (root / name).string(); }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(at(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(at(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A failed stat gives 0, so a missing file compares as inode 0.
    ino_t inode(const std::string& name) const {
        struct stat info {};
        return stat(at(name).c_str(), &info) == 0 ? info.st_ino : 0;
    }
    // No temporary file may be left behind anywhere below the test's folder.
    void expectNoTemporaries() const {
        // A temporary is recognised here only by its ".tmp" extension, anywhere in the tree.
        for (const auto& entry : fs::recursive_directory_iterator(root))
            EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
};

// All cases share one folder and run in order, each setting up its own names, so none disturbs
// another; the checks after the loop prove the refusals changed nothing.
TEST_F(WriteFileSafelyTest, RefusalsReportTheirCauseAndLeaveTheOldFile) {
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::string path;
        int error;
    } cases[] = {
        {"no write permission bit",
         [this] {
             write("old.dat", "old");
             fs::permissions(at("old.dat"), fs::perms::owner_read | fs::perms::group_read);
         },
         "old.dat", EACCES},
        {"a folder in the way", [this] { fs::create_directory(at("folder.dat")); }, "folder.dat", EISDIR},
        {"a missing folder", [] {}, "missing/new.dat", ENOENT},
        {"a file where a folder should be", [this] { write("plain", "x"); }, "plain/new.dat", ENOTDIR},
        {"links in a loop",
         [this] {
             // loop-a points to loop-b and back, so resolving either never ends and gives ELOOP;
             // the last case links to /dev/full, where every write fails with ENOSPC.
             fs::create_symlink("loop-b", at("loop-a"));
             fs::create_symlink("loop-a", at("loop-b"));
         },
         "loop-a", ELOOP},
        {"a full disk", [this] { fs::create_symlink("/dev/full", at("full.dat")); }, "full.dat", ENOSPC},
    };
    for (auto& c : cases) {
        c.setUp();
        EXPECT_EQ(writeFileSafely(at(c.path), "new content"), c.error) << c.what;
    }
    EXPECT_EQ(read("old.dat"), "old");
    EXPECT_TRUE(fs::is_directory(at("folder.dat")));
    // The missing parent is not created on the way to the refusal.
    EXPECT_FALSE(fs::exists(at("missing")));
    expectNoTemporaries();
}

TEST_F(WriteFileSafelyTest, AWritableFolderGetsTheContentThroughARenamedTemporary) {
    write("ram.dat", "old");
    // Mode 0640: the replacement must carry these bits over, checked below.
    fs::permissions(at("ram.dat"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const ino_t before = inode("ram.dat");
    ASSERT_EQ(writeFileSafely(at("ram.dat"), "new"), 0);
    EXPECT_EQ(read("ram.dat"), "new");
    EXPECT_NE(inode("ram.dat"), before);  // replaced whole, never rewritten where it lay
    EXPECT_EQ(fs::status(at("ram.dat")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    expectNoTemporaries();
}

TEST_F(WriteFileSafelyTest, LinksStayAndTheirTargetsGetTheContent) {
    // home/ram.dat -> ../disk/hop (relative) -> <root>/store/ram.dat (absolute); a dangling
    // link in the same folder names a file still to be made.
    fs::create_directories(at("home"));
    fs::create_directories(at("disk"));
    fs::create_directories(at("store"));
    write("store/ram.dat", "old");
    fs::create_symlink("../disk/hop", at("home/ram.dat"));
    fs::create_symlink(at("store/ram.dat"), at("disk/hop"));
    fs::create_symlink("../store/new.ini", at("home/new.ini"));
    const ino_t before = inode("store/ram.dat");

    ASSERT_EQ(writeFileSafely(at("home/ram.dat"), "new"), 0);
    // The dangling link names store/new.ini, which this write must create while the link stays.
    ASSERT_EQ(writeFileSafely(at("home/new.ini"), "[voice]\n"), 0);

    EXPECT_EQ(fs::read_symlink(at("home/ram.dat")), "../disk/hop");
    EXPECT_EQ(fs::read_symlink(at("disk/hop")), at("store/ram.dat"));
    EXPECT_EQ(fs::read_symlink(at("home/new.ini")), "../store/new.ini");
    EXPECT_EQ(read("store/ram.dat"), "new");
    EXPECT_NE(inode("store/ram.dat"), before);  // the target's own folder held the temporary
    EXPECT_EQ(read("store/new.ini"), "[voice]\n");
    expectNoTemporaries();
}

// The folder becomes 0555, so no temporary can be made beside the files; the 0666 files must then
// be rewritten in place, keeping their inodes and truncating the shorter one.
TEST_F(WriteFileSafelyTest, AReadOnlyFolderStillLetsItsWritableFilesBeOverwritten) {
    struct Case {
        const char* name;
        std::string old, now;
    } cases[] = {{"same.dat", "0123456789", "abcdefghij"},
                 {"shorter.ini", "[voice]\nperson=Zuzana\n", "[voice]\n"},
                 {"longer.ini", "[voice]\n", "[voice]\nperson=Zuzana\npitch=120\n"}};
    for (const auto& c : cases) {
        write(c.name, c.old);
        fs::permissions(at(c.name), fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                                        ~fs::perms::others_exec);  // 0666: "nobody" may write it
    }
    fs::permissions(root, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);  // 0555
    // Inodes are taken before the run to prove below that no file was replaced.
    std::vector<ino_t> before;
    for (const auto& c : cases) before.push_back(inode(c.name));

    const std::string newFile = at("new.dat");
    // The lambda returns 0 for success, 1 if an overwrite failed, or 2 if the new file was not
    // refused with EACCES.
    const auto run = testing::runUnprivileged([&] {
        for (const auto& c : cases)
            if (writeFileSafely(at(c.name), c.now) != 0) return 1;
        // A new file needs the folder, which stays closed: the cause is reported.
        return writeFileSafely(newFile, "x") == EACCES ? 0 : 2;
    });
    // Permissions are reopened before the skip or any check, so QTemporaryDir can still remove the
    // folder.
    fs::permissions(root, fs::perms::owner_all);
    if (!run.result) GTEST_SKIP() << run.whyNot;

    EXPECT_EQ(*run.result, 0);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(read(cases[i].name), cases[i].now) << cases[i].name;
        EXPECT_EQ(inode(cases[i].name), before[i]) << cases[i].name;
    }
    EXPECT_FALSE(fs::exists(newFile));
    expectNoTemporaries();
}

// Two windows (two threads here, two processes for real) saving the same file over and
// over at the same time: every save succeeds, and a reader watching meanwhile finds one of
// the two contents, whole, whenever no save holds the file (a save in place locks it;
// one renamed into place never shows a partial file at all).
struct SaveRace {
    // Saves that returned a non-zero errno.
    int failed = 0;
    // Reads that matched neither content, or whose open failed.
    int damaged = 0;
};

SaveRace saveAtTheSameTime(const std::string& path, int saves) {
    // The two contents differ in length, 65536 against 1008 bytes, so a mix or a cut copy matches
    // neither.
    const std::string contents[] = {std::string(65536, 'a'), "[voice]\n" + std::string(1000, 'b')};
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents[0];
    const auto whole = [&] {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        // The shared lock makes the reader wait while a save in place holds the file; closing the
        // descriptor drops it.
        flock(fd, LOCK_SH);
        std::string now;
        char buffer[8192];
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
            now.append(buffer, static_cast<std::size_t>(got));
        close(fd);
        return now == contents[0] || now == contents[1];
    };
    std::atomic<int> failed{0};
    std::atomic<int> damaged{0};
    // It is cleared only after both writers have joined, so the reader watches every save.
    std::atomic<bool> saving{true};
    std::thread reader([&] {
        while (saving)
            if (!whole()) ++damaged;
    });
    const auto window = [&](const std::string& bytes) {
        for (int save = 0; save < saves; ++save)
            if (writeFileSafely(path, bytes) != 0) ++failed;
    };
    std::thread first(window, contents[0]);
    std::thread second(window, contents[1]);
    first.join();
    second.join();
    saving = false;
    reader.join();
    // One last read after all threads end catches a damaged final state.
    if (!whole()) ++damaged;
    return {failed, damaged};
}

// The same race runs twice: first in a writable folder, where saves go through renames, then in a
// read-only folder as an unprivileged user, where saves overwrite in place.
TEST(TwoWindowsSaving, EachSaveSucceedsAndTheFileIsAlwaysWhole) {
    constexpr int kSaves = 3000;
    // In memory where the system has it: the race is the same, without waiting for a disk.
    const QString memory = QDir("/dev/shm").exists() ? "/dev/shm" : QDir::tempPath();
    QTemporaryDir dir(memory + "/orvela-race-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    const fs::path root = dir.path().toStdString();
    const std::string file = (root / "orvela.ini").string();

    const SaveRace renamed = saveAtTheSameTime(file, kSaves);
    EXPECT_EQ(renamed.failed, 0);
    EXPECT_EQ(renamed.damaged, 0);
    // Only orvela.ini may remain in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1) << "a temporary was left";

    // A read-only folder with a writable file: both overwrite it where it lies.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
    fs::permissions(root, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);  // 0555
    const auto inPlace = testing::runUnprivileged([&] {
        const SaveRace race = saveAtTheSameTime(file, kSaves);
        return (race.failed ? 1 : 0) | (race.damaged ? 2 : 0);
    });
    // Restored before the possible skip, as above.
    fs::permissions(root, fs::perms::owner_all);
    if (!inPlace.result) GTEST_SKIP() << inPlace.whyNot;
    EXPECT_EQ(*inPlace.result, 0) << "in place: 1 a save failed, 2 the bytes mixed, 3 both, above that a crash";
}

}  // namespace
}  // namespace orvela

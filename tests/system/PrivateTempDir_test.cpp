/*
 * Checks the temporary folder on the real file system: its modes, its removal, and what happens
 * with a planted symlink, an unusable base or no base given. Each test works under a fresh
 * QTemporaryDir, so the tests share no files.
 */
#include "base/Errors.h"
#include "system/PrivateTempDir.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tirilo {

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so callers compare with text that is not
// empty.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PrivateTempDir, OwnDirectoryOfModeSevenHundredRemovedAtTheEnd)
{
    QTemporaryDir base;
    std::string path;
    {
        TPrivateTempDir dir(base.path().toStdString());
        path = dir.Path();
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(base.path().toStdString()));
        struct stat info{};
        // lstat does not follow links, so a symlink to a directory would fail the S_ISDIR check
        // below.
        ASSERT_EQ(::lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(info.st_uid, ::geteuid());
        dir.WriteFile("elbm", "MThd one");
        dir.WriteFile("elbm", "MThd two"); // replaces the earlier file
        EXPECT_EQ(dir.FilePath("elbm"), path + "/elbm");
        EXPECT_EQ(Read(path + "/elbm"), "MThd two");
        ASSERT_EQ(::stat((path + "/elbm").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        // Two songbooks at once have a directory each.
        TPrivateTempDir second(base.path().toStdString());
        EXPECT_NE(second.Path(), path);
        EXPECT_TRUE(dir.DeleteFile("elbm"));
        // The second delete finds no file and reports that by its result, not by an exception.
        EXPECT_FALSE(dir.DeleteFile("elbm"));
        // Leaves a file behind on purpose: the destructor has to remove a directory that is not
        // empty.
        dir.WriteFile("elbm", "MThd three");
    }
    EXPECT_FALSE(fs::exists(path));
}

// A symlink planted under the file's name is replaced, never written through.
TEST(PrivateTempDir, PlantedSymlinkIsNotFollowed)
{
    QTemporaryDir base;
    TPrivateTempDir dir(base.path().toStdString());
    const std::string victim = base.path().toStdString() + "/victim";
    std::ofstream(victim) << "precious";
    // This succeeds only if the directory already exists, so it must be there before the first
    // WriteFile.
    ASSERT_EQ(::symlink(victim.c_str(), dir.FilePath("elbm").c_str()), 0);
    dir.WriteFile("elbm", "melody");
    EXPECT_EQ(Read(victim), "precious");
    EXPECT_FALSE(fs::is_symlink(dir.FilePath("elbm")));
    EXPECT_EQ(Read(dir.FilePath("elbm")), "melody");
}

// The constructor stands outside the try block, so it must accept a missing base; the error is
// expected from the first write.
TEST(PrivateTempDir, UnusableBaseFailsWithTheFileError)
{
    QTemporaryDir base;
    TPrivateTempDir dir(base.path().toStdString() + "/missing");
    try {
        dir.WriteFile("elbm", "x");
        FAIL();
    } catch (const EInOutError& e) {
        // Looks for part of the message only, as the rest may vary.
        EXPECT_NE(std::string(e.what()).find("kann nicht erstellt werden"), std::string::npos) << e.what();
    }
}

TEST(PrivateTempDir, RuntimeDirectoryIsTheDefaultBase)
{
    QTemporaryDir runtime;
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    {
        // The inner block destroys the directory while the variable still names the test's folder
        // and before that folder itself goes.
        TPrivateTempDir dir;
        EXPECT_EQ(fs::path(dir.Path()).parent_path(), fs::path(runtime.path().toStdString()));
    }
    qputenv("XDG_RUNTIME_DIR", saved);
}

} // namespace

} // namespace tirilo

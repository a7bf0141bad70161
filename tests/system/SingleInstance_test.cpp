#include "system/SingleInstance.h"

#include "support/CoreApplication.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tirilo {

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureCoreApplication(); }
    QTemporaryDir runtime;
    QString Folder() { return SingleInstanceFolder(runtime.path(), {}); }
};

TEST_F(SingleInstanceTest, SecondStartAsksTheFirstToRaiseAndEndsFirstStaysAlone)
{
    int raised = 0;
    auto first = std::make_unique<TSingleInstance>(Folder(), "songbook");
    EXPECT_FALSE(first->AnotherRuns([&] { ++raised; }));
    TSingleInstance second(Folder(), "songbook");
    EXPECT_TRUE(second.AnotherRuns([] { ADD_FAILURE() << "the second start listens"; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return raised == 1; }, 5000));
    TSingleInstance third(Folder(), "songbook");
    EXPECT_TRUE(third.AnotherRuns({}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return raised == 2; }, 5000));

    // Once the first has ended, the next start is the first again.
    first.reset();
    TSingleInstance fourth(Folder(), "songbook");
    EXPECT_FALSE(fourth.AnotherRuns({}));
}

// Files named to a later start are handed to the first, which opens them
// after coming to the front; names with spaces and line breaks arrive whole.
TEST_F(SingleInstanceTest, LaterStartHandsItsFilesOver)
{
    std::vector<std::string> seen;
    TSingleInstance first(Folder(), "songbook");
    EXPECT_FALSE(first.AnotherRuns([&] { seen.push_back("raise"); }));
    first.OpenFiles = [&](const QStringList& files) {
        for (const QString& file : files)
            seen.push_back(file.toStdString());
    };
    TSingleInstance second(Folder(), "songbook");
    EXPECT_TRUE(second.AnotherRuns({}, {"/home/kind/Lieder/Sankt Martin.kar", "/tmp/zwei\nzeilen.mid"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen.size() == 3; }, 5000));
    EXPECT_EQ(seen, (std::vector<std::string>{"raise", "/home/kind/Lieder/Sankt Martin.kar", "/tmp/zwei\nzeilen.mid"}));
    // A start without files only raises.
    TSingleInstance third(Folder(), "songbook");
    EXPECT_TRUE(third.AnotherRuns({}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen.size() == 4; }, 5000));
    EXPECT_EQ(seen.back(), "raise");
}

// A songbook that was killed leaves its socket file behind: nobody answers
// there, and the next start takes the name over.
TEST_F(SingleInstanceTest, StaleSocketIsReplaced)
{
    const QByteArray path = QFile::encodeName(runtime.path() + "/songbook");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(runtime.path() + "/songbook"));

    TSingleInstance first(Folder(), "songbook");
    EXPECT_FALSE(first.AnotherRuns({}));
    TSingleInstance second(Folder(), "songbook");
    EXPECT_TRUE(second.AnotherRuns({}));
}

// Another display or another settings folder is another songbook; the same
// folder written differently is the same one.
TEST_F(SingleInstanceTest, NameFollowsDisplayAndSettingsFolder)
{
    const QString name = SingleInstanceName(":0", "/home/kind/.config/tirilo");
    EXPECT_TRUE(name.startsWith("tirilo-"));
    EXPECT_EQ(SingleInstanceName(":0", "/home/kind/.config/tirilo/"), name);
    EXPECT_NE(SingleInstanceName(":1", "/home/kind/.config/tirilo"), name);
    EXPECT_NE(SingleInstanceName("wayland-0", "/home/kind/.config/tirilo"), name);
    EXPECT_NE(SingleInstanceName(":0", "/tmp/test-registry"), name);

    TSingleInstance first(Folder(), SingleInstanceName(":0", "/a"));
    TSingleInstance other(Folder(), SingleInstanceName(":0", "/b"));
    EXPECT_FALSE(first.AnotherRuns({}));
    EXPECT_FALSE(other.AnotherRuns({}));
}

// The socket's folder must be ours alone, else no check is made at all
// (every start runs) rather than talking through a folder others can reach.
TEST_F(SingleInstanceTest, FolderMustBeOursAlone)
{
    QTemporaryDir temp;
    const QString fallback = temp.path() + "/tirilo-" + QString::number(::geteuid());
    struct Case {
        const char* what;
        std::function<void()> prepare;
        bool usable;
    };
    const Case cases[] = {
        {"made fresh with mode 0700", [] {}, true},
        {"there already, open to others", [&] { ::mkdir(QFile::encodeName(fallback), 0777), ::chmod(QFile::encodeName(fallback), 0777); }, false},
        {"a symlink to another folder", [&] { ::symlink(QFile::encodeName(runtime.path()), QFile::encodeName(fallback)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(QFile::encodeName(fallback));
        ::rmdir(QFile::encodeName(fallback));
        c.prepare();
        const QString folder = SingleInstanceFolder({}, temp.path());
        EXPECT_EQ(folder, c.usable ? fallback : QString());
        if (c.usable) {
            struct stat info{};
            ASSERT_EQ(::lstat(QFile::encodeName(folder), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0700u);
        }
    }
    // A runtime folder open to others is not used either.
    ::chmod(QFile::encodeName(runtime.path()), 0755);
    EXPECT_EQ(SingleInstanceFolder(runtime.path(), temp.path()), QString());
    TSingleInstance unguarded(QString(), "songbook");
    EXPECT_FALSE(unguarded.AnotherRuns({}));
}

} // namespace

} // namespace tirilo

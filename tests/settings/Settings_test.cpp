/*
 * Checks the stored settings from the text format up to the registry interface. FormatSettings and
 * ParseSettings turn a root's keys and values into text and back; TFileSettingsStore keeps that
 * text in a file for the root and replaces it whole; TRegistry opens a key through a store and
 * reads and writes values in it. Several tests read through new objects or compare the file's
 * bytes, so a value cannot seem stored when it is only in memory. The last test uses a memory
 * store whose saves can be made to fail.
 */
#include "base/Errors.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"

#include "support/SettingsMemory.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/resource.h>

namespace tirilo {

namespace {

// Binary, so that comparisons see the exact bytes. A file that cannot be opened gives an empty
// string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

const TRegRoot HKLM = TRegRoot::LocalMachine;

} // namespace

TEST(SettingsText, RoundTripKeepsTypesEscapesAndIgnoresCaseOnLookup)
{
    TRegRootContent content;
    content["Software\\Fennek"]["miditreiber"] = {TRegDataType::String, "Synth \\ \"Ä\"\r\n\tx=y", 0};
    content["Software\\Fennek"]["Pfad"] = {TRegDataType::ExpandString, "%HOME%\\x", 0};
    content["Software\\Other"]["Zahl"] = {TRegDataType::Integer, "", 4294967295u};
    // Naming the key is enough to create it; a key without values must survive the round trip too.
    content["Software\\Empty"];

    const std::string text = FormatSettings(HKLM, content);
    TRegRootContent back;
    std::string error;
    ASSERT_TRUE(ParseSettings(text, back, error)) << error;
    EXPECT_EQ(back, content);
    EXPECT_EQ(back.at("SOFTWARE\\fennek").at("MIDITREIBER").Text, "Synth \\ \"Ä\"\r\n\tx=y");
    EXPECT_EQ(NormaliseKeyPath("\\Software\\Fennek\\"), "Software\\Fennek");
}

TEST(SettingsText, WindowsLineEndsReadAsLineEnds)
{
    TRegRootContent content;
    std::string error;
    // The escape \r belongs to the value and the real carriage return after it to the line end, so
    // the text is Synth plus one carriage return. The last line ends in a carriage return alone,
    // which is accepted as well.
    ASSERT_TRUE(ParseSettings("# x\r\n\r\n[Software\\Fennek]\r\nmiditreiber=sz:Synth\\r\r\nzahl=dword:7\r", content, error))
        << error;
    EXPECT_EQ(content.at("Software\\Fennek").at("miditreiber").Text, "Synth\r");
    EXPECT_EQ(content.at("Software\\Fennek").at("zahl").Number, 7u);
    // A carriage return anywhere else is still damage.
    EXPECT_FALSE(ParseSettings("[K]\nname=sz:a\rb\n", content, error));
}

TEST(SettingsText, DamagedTextsNameTheLine)
{
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"[K]\nname\n", "Zeile 2: "},
        {"[K]\nname=text:x\n", "Zeile 2: "},
        {"name=sz:x\n", "Zeile 1: "},
        {"[K]\nname=sz:a\\qb\n", "Zeile 2: "},
        {"[K]\nname=dword:4294967296\n", "Zeile 2: "},
        {"[K]\nname=dword:-1\n", "Zeile 2: "},
        {"[K]\n[k]\n", "Zeile 2: "},
        {"[K]\na=sz:1\nA=sz:2\n", "Zeile 3: "},
        {"# x\n\n[K\n", "Zeile 3: "},
        {"[K]\nname=sz:\xC3\n", "kein gültiger UTF-8-Text"},
        {"[K]\nname=sz:a\\x4\n", "Zeile 2: "},
        {"[K]\nname=sz:a\\xG1\n", "Zeile 2: "},
    };
    for (const Case& c : cases) {
        TRegRootContent content;
        std::string error;
        EXPECT_FALSE(ParseSettings(c.text, content, error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave " << error;
        EXPECT_TRUE(content.empty());
    }
}

TEST(SettingsFile, FolderFromEnvironment)
{
    const char* saved[] = {std::getenv("TIRILO_REGISTRY_DIR"), std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")};
    // Copies the texts, because the strings behind getenv's pointers may not survive the setenv
    // calls. The pointers themselves then serve only to tell an unset variable from an empty one.
    std::string keep[3];
    for (int i = 0; i < 3; ++i)
        keep[i] = saved[i] ? saved[i] : "";

    setenv("HOME", "/home/kind", 1);
    unsetenv("TIRILO_REGISTRY_DIR");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(DefaultSettingsDir(), "/home/kind/.config/tirilo");
    // A relative path is passed over and HOME decides, as if the variable were unset.
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    EXPECT_EQ(DefaultSettingsDir(), "/home/kind/.config/tirilo");
    setenv("XDG_CONFIG_HOME", "/xdg", 1);
    EXPECT_EQ(DefaultSettingsDir(), "/xdg/tirilo");
    // Wins over the other two and is used as it is, without tirilo appended.
    setenv("TIRILO_REGISTRY_DIR", "/elsewhere", 1);
    EXPECT_EQ(DefaultSettingsDir(), "/elsewhere");

    const char* names[] = {"TIRILO_REGISTRY_DIR", "XDG_CONFIG_HOME", "HOME"};
    for (int i = 0; i < 3; ++i)
        saved[i] ? setenv(names[i], keep[i].c_str(), 1) : unsetenv(names[i]);
}

TEST(SettingsFile, WritesCreateFolderAndFileAndLeaveNoTemporaryFile)
{
    QTemporaryDir temp;
    const std::string folder = temp.path().toStdString() + "/a/b";
    TFileSettingsStore store(folder);
    {
        TRegistry registry(store, HKLM);
        ASSERT_TRUE(registry.OpenKey("Software\\Fennek\\", true)) << registry.LastError();
        registry.WriteString("miditreiber", "FluidSynth");
    }
    // A second store has nothing in memory from the first, so the value must come from the file.
    // Hidden files are listed below too, so a leftover temporary file would show.
    TFileSettingsStore again(folder);
    TRegistry registry(again, HKLM);
    ASSERT_TRUE(registry.OpenKey("software\\FENNEK", false));
    EXPECT_EQ(registry.ReadString("miditreiber"), "FluidSynth");
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden),
              QStringList{"HKEY_LOCAL_MACHINE.reg"});
}

TEST(SettingsFile, AnyDeviceNameReadsBackAndNoNameEscapesItsLine)
{
    QTemporaryDir temp;
    TFileSettingsStore store(temp.path().toStdString());
    // Names as devices may report them: control characters, a cut-off UTF-8
    // sequence, stray high bytes, a NUL, and text that looks like the file's
    // own structure.
    const std::string names[] = {
        std::string("Synth\x01\x1b[0m\x7f", 11),
        "USB MIDI \xE2\x82",
        "\xFF\xFE Port",
        std::string("a\0b", 3),
        "x\n[Other]\nmiditreiber=sz:y",
        "\\x41 stays a backslash",
    };
    // Written through one registry and read through a new one. The name with [Other] on a line of
    // its own must come back as one value, so its line breaks have to be escaped in the file, and
    // the NUL must not cut its name short.
    for (const std::string& name : names) {
        {
            TRegistry registry(store, HKLM);
            ASSERT_TRUE(registry.OpenKey("Software\\Fennek\\", true)) << registry.LastError();
            registry.WriteString("miditreiber", name);
        }
        TRegistry registry(store, HKLM);
        ASSERT_TRUE(registry.OpenKey("Software\\Fennek", true)) << registry.LastError();
        EXPECT_EQ(registry.ReadString("miditreiber"), name);
    }

    // A value name that would read back as a comment, or is no UTF-8, is
    // refused and the file stays as it was.
    const std::string before = ReadFile(store.FileOf(HKLM));
    for (const char* name : {"#miditreiber", "\xC3"}) {
        TRegistry registry(store, HKLM);
        ASSERT_TRUE(registry.OpenKey("Software\\Fennek", true));
        EXPECT_THROW(registry.WriteString(name, "x"), ERegistryException) << name;
        EXPECT_EQ(ReadFile(store.FileOf(HKLM)), before);
    }
    // Nor is a text too large for the file to be read again.
    TRegistry registry(store, HKLM);
    ASSERT_TRUE(registry.OpenKey("Software\\Fennek", true));
    // 1 << 20 is 1,048,576 bytes. The refusal has to come at the write: a file that is stored but
    // cannot be read again would take the other settings with it.
    EXPECT_THROW(registry.WriteString("gross", std::string(std::size_t(1) << 20, 'x')), ERegistryException);
    EXPECT_EQ(ReadFile(store.FileOf(HKLM)), before);
}

TEST(SettingsFile, DamagedFileCannotBeOpenedAndIsNeverOverwritten)
{
    QTemporaryDir temp;
    TFileSettingsStore store(temp.path().toStdString());
    const std::string file = store.FileOf(HKLM);
    const std::string damaged = "[Software\\Fennek]\nmiditreiber=FluidSynth\n";
    WriteFile(file, damaged);

    TRegistry registry(store, HKLM);
    // Even when asked to create the key, OpenKey must not take a damaged file for an empty one, as
    // the next write would then replace it.
    EXPECT_FALSE(registry.OpenKey("Software\\Fennek", true));
    EXPECT_NE(registry.LastError().find("Zeile 2"), std::string::npos) << registry.LastError();
    std::string error;
    // Save refuses on its own too, without relying on its caller to have checked the file.
    EXPECT_FALSE(store.Save(HKLM, TRegRootContent{{"Software\\Fennek", {}}}, error));
    EXPECT_EQ(ReadFile(file), damaged);
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(SettingsFile, AFullDiskKeepsTheStoredChoiceAndLeavesNoTemporaryFile)
{
    QTemporaryDir temp;
    TFileSettingsStore store(temp.path().toStdString());
    {
        TRegistry registry(store, HKLM);
        ASSERT_TRUE(registry.OpenKey("Software\\Fennek", true));
        registry.WriteString("miditreiber", "A");
    }
    const std::string before = ReadFile(store.FileOf(HKLM));
    // No file may grow past 16 bytes: every write of the new file fails as
    // on a full disk (EFBIG rather than ENOSPC, and no signal).
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process; ignored, the write returns an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    // Only the soft limit is lowered, because an unprivileged process could not raise the hard
    // limit again.
    tiny.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    // The result is kept for later and not asserted inside the block, since a failed assertion
    // would leave the test with the limit still in force for the whole process.
    bool thrown = false;
    {
        TRegistry registry(store, HKLM);
        if (registry.OpenKey("Software\\Fennek", true)) {
            try {
                registry.WriteString("miditreiber", "B");
            } catch (const ERegistryException& e) {
                thrown = std::string(e.what()) == "Fehler beim Setzen der Daten für 'miditreiber'";
            }
        }
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Comes after the limit is lifted, or a longer write in between could end the process.
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(thrown);
    EXPECT_EQ(ReadFile(store.FileOf(HKLM)), before);
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"HKEY_LOCAL_MACHINE.reg"});
}

TEST(SettingsFile, TwoSongbooksWritingAtOnceNeverLeaveADamagedFile)
{
    // Two programs of one user share the folder: each write replaces the
    // file whole, so a reader sees one choice or the other, never a mixture.
    QTemporaryDir temp;
    const std::string folder = temp.path().toStdString();
    std::atomic<bool> writing{true};
    // Each writer has its own store, so the two threads meet in the folder and not in a shared
    // store object.
    auto writer = [&](const std::string& name) {
        TFileSettingsStore store(folder);
        for (int i = 0; i < 50; ++i) {
            TRegistry registry(store, HKLM);
            if (registry.OpenKey("Software\\Fennek", true))
                registry.WriteString("miditreiber", name + std::to_string(i));
        }
    };
    std::thread first(writer, "A"), second(writer, "B");
    TFileSettingsStore reader(folder);
    int damaged = 0;
    std::thread watch([&] {
        while (writing) {
            TRegRootContent content;
            std::string error;
            // A load before the first write finds no file and must succeed too, or it would be
            // counted.
            if (!reader.Load(HKLM, content, error))
                ++damaged;
        }
    });
    // Writers first, then the flag, then the watcher: it keeps reading during all the writing, and
    // damaged, a plain int, is read only after its thread has ended.
    first.join();
    second.join();
    writing = false;
    watch.join();
    EXPECT_EQ(damaged, 0);
    TRegistry registry(reader, HKLM);
    ASSERT_TRUE(registry.OpenKey("Software\\Fennek", false));
    const std::string last = registry.ReadString("miditreiber");
    EXPECT_TRUE(last == "A49" || last == "B49") << last;
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"HKEY_LOCAL_MACHINE.reg"});
}

TEST(SettingsFile, FolderThatCannotBeMadeRefusesFullAccess)
{
    QTemporaryDir temp;
    // A regular file stands where a parent folder is needed, which fails for the superuser as
    // well, unlike missing permissions.
    const std::string blocker = temp.path().toStdString() + "/file";
    WriteFile(blocker, "x");
    TFileSettingsStore store(blocker + "/tirilo");
    TRegistry registry(store, HKLM);
    EXPECT_FALSE(registry.OpenKey("Software\\Fennek", true));
}

TEST(Registry, TypesAndFailedWrites)
{
    TMemorySettingsStore store;
    store.Put(HKLM, "Software\\Fennek", "zahl", {TRegDataType::Integer, "", 7});
    store.Put(HKLM, "Software\\Fennek", "pfad", {TRegDataType::ExpandString, "%X%", 0});
    TRegistry registry(store, HKLM);
    EXPECT_FALSE(registry.OpenKey("Software\\Missing", false));
    ASSERT_TRUE(registry.OpenKey("Software\\Fennek\\", true));
    EXPECT_TRUE(registry.ValueExists("ZAHL"));
    EXPECT_FALSE(registry.ValueExists("miditreiber"));
    EXPECT_EQ(registry.ReadString("pfad"), "%X%");
    EXPECT_EQ(registry.ReadInteger("zahl"), 7u);
    try {
        registry.ReadString("zahl");
        FAIL();
    } catch (const ERegistryException& e) {
        EXPECT_STREQ(e.what(), "Ungültiger Datentyp für 'zahl'");
    }

    store.FailSave = true;
    try {
        registry.WriteString("miditreiber", "x");
        FAIL();
    } catch (const ERegistryException& e) {
        EXPECT_STREQ(e.what(), "Fehler beim Setzen der Daten für 'miditreiber'");
    }
    // A failed save must show up neither in the store nor in the registry's own view, or a caller
    // would read back a value that was never stored.
    EXPECT_EQ(store.Value(HKLM, "Software\\Fennek", "miditreiber"), nullptr);
    EXPECT_FALSE(registry.ValueExists("miditreiber"));

    store.FailSave = false;
    registry.WriteString("miditreiber", "x");
    EXPECT_EQ(store.Value(HKLM, "Software\\Fennek", "miditreiber")->Text, "x");
    EXPECT_EQ(store.Value(HKLM, "Software\\Fennek", "zahl")->Number, 7u);
}

} // namespace tirilo

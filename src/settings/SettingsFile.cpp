/*
 * Keeps each settings root as a small text file in one folder and converts between that text and
 * the in-memory maps. Loading reads the file up to a size limit and parses it strictly: one bad
 * line refuses the whole file. Saving checks the names, makes the folder, makes sure the present
 * file can be understood, and writes the new text to a temporary file that then takes the old
 * one's place by renaming. Formatting and parsing must stay exact inverses, because a save parses
 * its own text and gives up if the result differs. A file that cannot be read blocks saving until
 * it is put aside under another name.
 */
#include "settings/SettingsFile.h"

#include "base/SystemErrorText.h"

#include <QDateTime>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tirilo {

namespace {

// A settings file is a few lines; a larger one is not read (and so is never
// written either).
constexpr std::size_t MaxFileBytes = std::size_t(1) << 20;

// Reads errno, so it must be called before any other system call, such as close or unlink, can
// overwrite the cause.
std::string SystemError(const std::string& what, const std::string& path)
{
    return what + " " + path + ": " + SystemErrorText(errno);
}

// Bytes in the UTF-8 sequence starting at `i`, or 0 when none starts there.
std::size_t Utf8Length(const std::string& text, std::size_t i)
{
    // The lead byte decides the length: 0xC3, as in "ü", announces one following byte. 0x80 to
    // 0xC1 and everything above 0xF4 cannot start a sequence.
    unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t follow;
    if (c < 0x80)
        follow = 0;
    else if (c >= 0xC2 && c <= 0xDF)
        follow = 1;
    else if (c >= 0xE0 && c <= 0xEF)
        follow = 2;
    else if (c >= 0xF0 && c <= 0xF4)
        follow = 3;
    else
        return 0;
    // The bytes left include the lead byte, so there must be more of them than `follow`; this also
    // keeps the loop below inside the text.
    if (text.size() - i <= follow)
        return 0;
    for (std::size_t k = 1; k <= follow; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return 0;
    return follow + 1;
}

bool ValidUtf8(const std::string& text)
{
    // `n` is set in the condition and used by the step, so the index moves from one character to
    // the next. Empty text counts as valid.
    for (std::size_t i = 0, n; i < text.size(); i += n)
        if ((n = Utf8Length(text, i)) == 0)
            return false;
    return true;
}

// Texts come from outside (a device's name may hold any bytes): control
// characters and bytes that are not UTF-8 are written as "\xHH", so that
// every text reads back as it was written.
std::string Escape(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '\\': out += "\\\\"; ++i; continue;
        case '\n': out += "\\n"; ++i; continue;
        case '\r': out += "\\r"; ++i; continue;
        case '\t': out += "\\t"; ++i; continue;
        default: break;
        }
        // Control characters are given length 0 on purpose, so that they take the same way as
        // bytes that are not UTF-8.
        const std::size_t n = c < 0x20 || c == 0x7F ? 0 : Utf8Length(text, i);
        if (n == 0) {
            // One byte is written at a time, and the next one is judged afresh. Byte 0x1B becomes
            // "\x1B": the high half 1 gives "1", the low half 11 gives "B".
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xF];
            ++i;
            continue;
        }
        out.append(text, i, n);
        i += n;
    }
    return out;
}

// Lower-case digits are accepted too, although Escape writes only upper-case ones, so a
// hand-edited file may use either. Returns -1 for anything else.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The inverse of Escape. Raw control characters and unknown escapes are refused rather than passed
// through; on failure `out` may hold a part of the text and must not be used.
bool Unescape(const std::string& text, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (static_cast<unsigned char>(c) < 0x20)
            return false;
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last character has nothing to escape.
        if (++i == text.size())
            return false;
        switch (text[i]) {
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
            // `i` stands on the "x", so the "x" and two digits must still be there. In "\x1B" that
            // is 4 - 1 = 3 characters, just enough.
            if (text.size() - i < 3)
                return false;
            const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
            if (high < 0 || low < 0)
                return false;
            out += static_cast<char>(high * 16 + low);
            // Skips the two digits; the loop's own step then leaves the last of them behind.
            i += 2;
            break;
        }
        default: return false;
        }
    }
    return true;
}

// Names of keys and values come from the program; these rules keep them
// readable in the file and unambiguous to parse (a value name starting with
// "#" would read back as a comment).
bool ValidName(const std::string& name, bool isKey)
{
    if (!ValidUtf8(name) || (!isKey && !name.empty() && name[0] == '#'))
        return false;
    for (char c : name) {
        // The first "=" on a line ends a value's name, and brackets enclose a key, so neither may
        // appear in a name. A line break would split the entry in two.
        if (static_cast<unsigned char>(c) < 0x20 || c == '=' || c == '[' || c == ']')
            return false;
        // The backslash separates the parts of a key path and is therefore allowed in keys only.
        if (!isKey && c == '\\')
            return false;
    }
    // An empty key is the root itself and is written as "[]"; a value must have a name.
    return isKey || !name.empty();
}

// A single write may take only part of the data, so the loop goes on from where it stopped, and a
// call interrupted by a signal is repeated. On failure errno is left for the caller's message.
bool WriteAll(int fd, const std::string& text)
{
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool MakeFolders(const std::string& folder)
{
    if (folder.empty())
        return false;
    // Makes each parent in turn: "/a/b" gives "/a", then "/a/b". Starting at 1 keeps the leading
    // slash from yielding an empty name. New folders are open to their owner alone, and ones
    // already there are left as they are.
    for (std::size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos == folder.size() || folder[pos] == '/') {
            std::string part = folder.substr(0, pos);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
    }
    // EEXIST is also reported when a plain file has the name, so the end result is checked to be a
    // folder.
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

// The first source that is set wins: the program's own variable, taken as it stands, then
// XDG_CONFIG_HOME, then ".config" in the home folder, which comes from HOME or else from the user
// database. Empty variables count as unset. Nothing is created here.
std::string DefaultSettingsDir()
{
    if (const char* dir = std::getenv("TIRILO_REGISTRY_DIR"); dir && *dir)
        return dir;
    std::string config;
    // Only an absolute path counts; a relative one would depend on the folder the program was
    // started in.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        config = xdg;
    } else {
        std::string home;
        if (const char* h = std::getenv("HOME"); h && *h)
            home = h;
        else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
            home = pw->pw_dir;
        config = home + "/.config";
    }
    return config + "/tirilo";
}

// Writes keys and values in the maps' order, so equal content with equal spelling gives equal
// text. An empty root yields just the comment line, which parses back to an empty root.
std::string FormatSettings(TRegRoot root, const TRegRootContent& content)
{
    std::string text = std::string("# Tirilo settings store: ") + RegRootName(root) + "\n";
    for (const auto& [key, values] : content) {
        // Written for a key without values as well, so that a key that was merely created is still
        // there after loading.
        text += "\n[" + key + "]\n";
        for (const auto& [name, value] : values) {
            text += name + "=";
            switch (value.Type) {
            case TRegDataType::String: text += "sz:" + Escape(value.Text); break;
            case TRegDataType::ExpandString: text += "expand_sz:" + Escape(value.Text); break;
            // The number is written in decimal, so 96 becomes "dword:96"; ParseSettings accepts
            // decimal digits only.
            case TRegDataType::Integer: text += "dword:" + std::to_string(value.Number); break;
            }
            text += "\n";
        }
    }
    return text;
}

// All or nothing: on failure `content` is empty and `error` gives the reason, with the line number
// where a single line is to blame.
bool ParseSettings(const std::string& text, TRegRootContent& content, std::string& error)
{
    content.clear();
    if (!ValidUtf8(text)) {
        error = "kein gültiger UTF-8-Text";
        return false;
    }
    // Points to the values of the key whose heading was read last. Entries of a std::map do not
    // move when others are added, so it stays valid while `content` grows.
    TRegKeyValues* current = nullptr;
    std::size_t start = 0;
    int lineNumber = 0;
    auto fail = [&](const std::string& why) {
        error = "Zeile " + std::to_string(lineNumber) + ": " + why;
        content.clear();
        return false;
    };
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack its line break; `start` then passes the end of the text and the
        // loop stops.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // A file edited on Windows ends its lines with CR LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Blank lines and comments are counted too, so that the number in a message matches what
        // an editor shows.
        ++lineNumber;
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            if (line.back() != ']')
                return fail("Schlüssel ohne ']'");
            std::string key = line.substr(1, line.size() - 2);
            // Lookups use normalised paths, so a key written with a separator at either end would
            // never be found; it is refused instead.
            if (!ValidName(key, true) || NormaliseKeyPath(key) != key)
                return fail("ungültiger Schlüsselname");
            // The map ignores ASCII case, so "[Abc]" and "[ABC]" are duplicates. Accepting both
            // would merge them silently and lose one heading at the next save.
            if (content.count(key))
                return fail("Schlüssel doppelt");
            current = &content[key];
            continue;
        }
        // Only the first "=" divides the line, so the text may contain more: "A=sz:b=c" has the
        // name "A" and the text "b=c".
        std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            return fail("Zeile ohne '='");
        if (!current)
            return fail("Wert vor dem ersten Schlüssel");
        std::string name = line.substr(0, eq);
        std::string rest = line.substr(eq + 1);
        if (!ValidName(name, false))
            return fail("ungültiger Wertname");
        if (current->count(name))
            return fail("Wert doppelt");
        TRegValue value;
        // Removes the type's prefix from `rest` when it matches and otherwise leaves `rest`
        // untouched, so the types can be tried one after another.
        auto typed = [&](const char* prefix) {
            std::size_t n = std::strlen(prefix);
            if (rest.compare(0, n, prefix) != 0)
                return false;
            rest.erase(0, n);
            return true;
        };
        if (typed("sz:")) {
            value.Type = TRegDataType::String;
            if (!Unescape(rest, value.Text))
                return fail("ungültiger Text");
        } else if (typed("expand_sz:")) {
            value.Type = TRegDataType::ExpandString;
            if (!Unescape(rest, value.Text))
                return fail("ungültiger Text");
        } else if (typed("dword:")) {
            value.Type = TRegDataType::Integer;
            // At most ten digits keeps std::stoull from overflowing and throwing. The largest
            // 32-bit number, 4294967295, has exactly ten; 9999999999 also gets through here and is
            // caught by the range check below.
            if (rest.empty() || rest.size() > 10 || rest.find_first_not_of("0123456789") != std::string::npos)
                return fail("ungültige Zahl");
            unsigned long long number = std::stoull(rest);
            if (number > 0xFFFFFFFFull)
                return fail("ungültige Zahl");
            value.Number = static_cast<std::uint32_t>(number);
        } else {
            return fail("unbekannter Datentyp");
        }
        (*current)[name] = value;
    }
    return true;
}

TFileSettingsStore::TFileSettingsStore(std::string folder) : folder_(std::move(folder)) {}

std::string TFileSettingsStore::FileOf(TRegRoot root) const
{
    return folder_ + "/" + RegRootName(root) + ".reg";
}

bool TFileSettingsStore::Load(TRegRoot root, TRegRootContent& content, std::string& error)
{
    content.clear();
    const std::string path = FileOf(root);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only a file that does not exist counts as an empty root. Any other failure is reported,
        // since taking it for empty would let Save replace settings that merely could not be read.
        if (errno == ENOENT)
            return true;
        error = SystemError("Kann nicht gelesen werden:", path);
        return false;
    }
    std::string text;
    char buffer[4096];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
        // Checked after each block, so a huge file is given up early and not read to its end.
        // errno is set by hand because the message below is built from it.
        if (text.size() > MaxFileBytes) {
            errno = EFBIG;
            ok = false;
            break;
        }
    }
    if (!ok)
        error = SystemError("Kann nicht gelesen werden:", path);
    ::close(fd);
    if (ok && !ParseSettings(text, content, error)) {
        // `error` holds the parser's reason at this point and is wrapped into the message with the
        // file's path.
        error = "Einstellungsdatei " + path + " ist beschädigt (" + error + ")";
        ok = false;
    }
    // The caller tells the user; the file stays as it is.
    return ok;
}

// Says only that something is there to put aside, not that it is damaged. lstat looks at the name
// itself, so even a link that leads nowhere counts.
bool TFileSettingsStore::CanStartAfresh(TRegRoot root)
{
    struct stat st {};
    return ::lstat(FileOf(root).c_str(), &st) == 0;
}

bool TFileSettingsStore::StartAfresh(TRegRoot root, std::string& keptAs, std::string& error)
{
    const std::string path = FileOf(root);
    const std::string stamp = QDateTime::currentDateTime().toString("yyyy-MM-dd-HHmmss").toStdString();
    // Beside the file, never over anything that is there.
    for (int n = 1;; ++n) {
        // The first try has no number; if the name is taken, "-2", "-3" and so on follow until one
        // is free.
        keptAs = path + ".beschaedigt-" + stamp + (n > 1 ? "-" + std::to_string(n) : "");
        struct stat st {};
        if (::lstat(keptAs.c_str(), &st) != 0)
            break;
    }
    // Only the name changes, within the same folder, so the old content is kept as it is.
    if (::rename(path.c_str(), keptAs.c_str()) != 0) {
        error = SystemError("Kann nicht beiseitegelegt werden:", path);
        keptAs.clear();
        return false;
    }
    // The order matters: Save refuses while an unreadable file is in place, and after the rename
    // it finds none. If this save fails, `keptAs` still names the old file.
    return Save(root, {}, error);
}

bool TFileSettingsStore::Writable(TRegRoot)
{
    // The folder may not exist before the first write: then its nearest
    // existing parent decides.
    std::string folder = folder_;
    while (!folder.empty()) {
        struct stat st {};
        // Save creates a temporary file in the folder and renames it, so the folder's permissions
        // decide and not those of the settings file.
        if (::stat(folder.c_str(), &st) == 0)
            return S_ISDIR(st.st_mode) && ::access(folder.c_str(), W_OK | X_OK) == 0;
        // Only a missing folder sends the search up to its parent; with any other error the answer
        // is no.
        if (errno != ENOENT)
            return false;
        // "/a/b" leads to "/a" and then to "/"; a relative name without a slash leads to ".", the
        // current folder.
        std::size_t slash = folder.find_last_of('/');
        if (slash == std::string::npos)
            folder = ".";
        else
            folder = slash == 0 ? "/" : folder.substr(0, slash);
    }
    return false;
}

bool TFileSettingsStore::Save(TRegRoot root, const TRegRootContent& content, std::string& error)
{
    // Names are checked before the disk is touched, so a refused save does not even create the
    // folder.
    for (const auto& [key, values] : content) {
        if (!ValidName(key, true) || NormaliseKeyPath(key) != key) {
            error = "ungültiger Schlüsselname " + key;
            return false;
        }
        for (const auto& [name, value] : values)
            if (!ValidName(name, false)) {
                error = "ungültiger Wertname " + name;
                return false;
            }
    }
    if (!MakeFolders(folder_)) {
        error = SystemError("Kann nicht angelegt werden:", folder_);
        return false;
    }
    const std::string path = FileOf(root);
    // Never replaces a file it cannot understand: that may be a hand-edited
    // setting worth more than ours.
    TRegRootContent existing;
    // The loaded content is not used; what counts is whether loading works. A missing file loads
    // as empty and so does not stop the first save.
    if (!Load(root, existing, error))
        return false;
    // The temporary file lies in the same folder because a rename can replace a file in one step
    // only within one file system. mkostemp fills in the six X's, so two instances saving at once
    // do not share a file.
    std::string temp = folder_ + "/." + RegRootName(root) + ".reg.XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = SystemError("Kann nicht angelegt werden:", temp);
        return false;
    }
    const std::string text = FormatSettings(root, content);
    // What would not read back as it is meant is not written at all.
    TRegRootContent reread;
    // Parsing the new text back proves that the next Load will accept it and yield the same
    // content. The size is checked too, as Load would refuse a larger file.
    if (text.size() > MaxFileBytes || !ParseSettings(text, reread, error) || reread != content) {
        ::close(fd);
        ::unlink(temp.c_str());
        error = "Einstellungen lassen sich nicht verlustfrei speichern";
        return false;
    }
    // The data must be on disk before the rename; otherwise a crash could leave the settings
    // file's name on incomplete content.
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    if (!ok)
        error = SystemError("Kann nicht geschrieben werden:", temp);
    // Some write errors show up only on closing. An earlier error keeps its message, as it is
    // nearer the cause.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = SystemError("Kann nicht geschrieben werden:", temp);
    }
    // Up to this step the old file is intact, and a reader finds either the old file or the new
    // one, never half of one.
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = SystemError("Kann nicht ersetzt werden:", path);
    }
    // Removes the temporary file, so that failed saves do not pile up in the folder.
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself lasts only once the folder is on disk too.
    int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so a folder that cannot be opened here does not turn the
    // save into a failure.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace tirilo

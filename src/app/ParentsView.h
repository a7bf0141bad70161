#pragma once
// What the grown-ups' controls show: a short notice over the picture, the
// quiet markers on the song page, and the parents' place over the contents
// page with one song's settings, those of every song, printing and
// setting every song back.
#include "controls/Accessible.h"
#include "library/SongId.h"
#include "singalong/PlaybackFilter.h"
#include "singalong/VoiceRange.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRect;
class QVBoxLayout;

namespace tirilo {

class IDialogs;
class TLibrary;
class TParentsControls;

// A notice in the songbook's look that shows for a moment over a page's
// picture and goes again by itself.
class TNotice {
public:
    static constexpr int ShowMs = 1500;
    // Made hidden on `form`.
    explicit TNotice(QWidget* form);
    // Shows `text` centred over `picture` (form coordinates) for ShowMs, its
    // font, padding and frame at the pages' `scale`; a new notice replaces
    // the one shown.
    void Show(const std::string& text, const QRect& picture, double scale = 1.0);
    // The notice goes (as its time is up).
    void Expire();
    QLabel* Label;

private:
    QTimer timer_;
};

// The song page's markers: made hidden on `page`, top right over the
// picture, at the page's `scale`; shown while `text` is not empty.
QLabel* MakeMarkers(QWidget* page);
void ShowMarkers(QLabel& markers, const std::string& text, double scale = 1.0);

// What the place's print buttons call: the sheet of the place's song, and
// the whole songbook.
struct TParentsPrinting {
    std::function<void(const TSongId& song)> Sheet;
    std::function<void()> Songbook;
};

// A setting's "−", its value and "+": two push buttons named after what
// they do ("Tonart tiefer", "Tonart höher") around the value, which is
// named after the setting.
// To a screen reader a spin button named after its setting, with its value,
// range and steps (see Accessible.h).
class TStepper : public QWidget, public IAccessibleControl {
public:
    TStepper(QWidget* parent, const QString& setting, const QString& less, const QString& more,
             std::function<void(bool up)> step);
    // Shows `text`; a button at its end of the range is switched off.
    void Show(const QString& text, bool canLess, bool canMore);
    // The value's box holds `width` pixels of text, so that values line up.
    void SetValueWidth(int width);
    // The value as a number in its range, for a screen reader.
    void SetNumber(int value, int minimum, int maximum);

    TAccessibleTraits& Accessible() override { return accessible_; }
    void Press() override {}

    QPushButton* Less;
    QLabel* Value;
    QPushButton* More;

private:
    QString setting_;
    TAccessibleTraits accessible_;
};

// What the place needs beside the controls.
struct TParentsPlaceServices {
    std::function<std::string()> DeviceName;
    TParentsPrinting Printing;
    // Asks before every song is set back.
    IDialogs* Dialogs = nullptr;
    // The songs to choose from; null: the built-in book.
    const TLibrary* Library = nullptr;
    // The melody's range of a song, where it can be read.
    std::function<std::optional<TNoteRange>(const TSongId& song)> MelodyRange;
    // A whole number from 0 to bound − 1, for the sum; by default random.
    std::function<int(int bound)> Random;
    // The sum before the place opens, where an administrator fixed it for
    // every user of the machine; otherwise the grown-ups choose.
    std::optional<bool> FixedGate;
    // "Meine Lieder …": opens the list of the own songs to add, rename,
    // give a new picture or delete (see SongsChanged). Empty: no such button.
    std::function<void()> OwnSongs;
};

// The parents' place, "Für Eltern": opened by a click on its link (or the
// keyboard), over the contents page until it is closed ("✕ schließen",
// Escape, a click beside it). It is for one song, named in it, until
// another is chosen in it. Before it opens a grown-up solves a small sum,
// unless that is switched off. Made of ordinary push buttons, check boxes
// and a list, so keyboard and screen reader reach every control.
class TParentsPlace {
public:
    TParentsPlace(QWidget* page, TParentsControls& controls, TParentsPlaceServices services);
    ~TParentsPlace();

    // Opens for `song`: first the sum, where it is asked.
    void Open(const TSongId& song);
    void Close();
    bool IsOpen() const;
    // Shown, past the sum.
    bool FormShown() const;
    // `widget` is of the card shown (a press on it keeps the place).
    bool Holds(const QWidget* widget) const;
    const TSongId& Song() const { return song_; }
    // Another song chosen in the place; one the library does not know
    // changes nothing.
    void ChooseSong(const TSongId& song);
    // Shows the current values.
    void Refresh();
    // Songs came or went: the list read again; a song gone gives its place
    // to the first.
    void SongsChanged();
    // The same, where it is open.
    void RefreshShown();
    // The place at the pages' scale.
    void Rescale(double scale);
    // A further section below the song's and every song's: its heading and
    // a grid for its rows (names in column 0, values in column 1), whose
    // widgets are made on Card and take the place's font and scale.
    QGridLayout* AddSection(const QString& heading);
    // A further action at the bottom, after the printing ones.
    void AddAction(QPushButton* button);
    // Tab and Shift+Tab: the keyboard's focus to the next (previous) control
    // of the place, round within it, never to the page beneath.
    void MoveFocus(bool forward);

    // The sum asked, its answer box and what was said on a wrong answer.
    std::pair<int, int> Sum() const { return sum_; }
    void Answer(const QString& answer);

    // Lies over the whole page; a click on it beside the cards closes.
    QWidget* Veil;
    QFrame* GateCard;
    QLabel* GateQuestion;
    QLineEdit* GateAnswer;
    QPushButton* GateGo;
    QLabel* GateSaid;
    QFrame* Card;
    QLabel* Heading;
    QPushButton* CloseButton;
    QComboBox* SongChooser;
    TStepper* Key;
    QLabel* Range;
    QPushButton* ChildVoice;
    TStepper* Tempo;
    QCheckBox* Melody;
    QCheckBox* Repeat;
    QLabel* Device;
    TStepper* Volume;
    TStepper* Offset;
    QCheckBox* Gate;
    QPushButton* PrintSheet;
    QPushButton* PrintSongbook;
    QPushButton* OwnSongs; // null without the service
    QPushButton* ResetAll;
    QLabel* Said;

private:
    void Build(QWidget* page);
    QFrame* MakeCard(QWidget* parent, const char* name);
    void NewSum();
    void ShowForm();
    void Place();
    // Changes the place's song by `change`.
    void ChangeSong(const std::function<void(TPlaybackSettings&)>& change);
    void AskResetAll();
    bool GateOn() const;

    TParentsControls& controls_;
    TParentsPlaceServices services_;
    // Fills the song list from the library's books.
    void ListSongs();
    bool Known(const TSongId& song) const;

    TSongId song_ = 1;
    double scale_ = 1.0;
    std::pair<int, int> sum_{0, 0};
    bool filling_ = false; // the controls are being filled: their signals change nothing
    QVBoxLayout* column_ = nullptr;   // the card's rows, top to bottom
    QFrame* line_ = nullptr;          // above the actions
    QHBoxLayout* actions_ = nullptr;
    QPointer<QWidget> focusBefore_; // the keyboard's focus before the place opened
    std::vector<QLabel*> names_;    // the labels on the left
};

} // namespace tirilo

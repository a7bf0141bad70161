#pragma once
// Gute Nacht on the songbook's pages: the grown-up's choice (the lullabies
// or a Singkreis, a sleep timer, a little slower), each song of the row a
// little quieter on the device, the fade at a phrase end stepped every
// FadeStepMs, and after it the night picture over the dimmed page until a
// grown-up touches the songbook, which brings the volume back.
#include "lists/Goodnight.h"
#include "lists/SongLists.h"

#include <QByteArray>
#include <QColor>
#include <QDialog>
#include <QPalette>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace tirilo {

class ITickClock;
class TLibrary;
class TMidiOutput;

// The built-in lullabies, sung when no Singkreis is chosen.
TSongList Lullabies(const TLibrary& library);

struct TBedtimeChoice {
    TSongList List;
    TGoodnightChoice Goodnight;
};

// "Gute Nacht": which songs, the sleep timer, a little slower. A presenter
// remote's keys do it all: Page Down and Page Up change the choice with the
// focus (the songs first), `.` or B move on to the next choice, F5 or
// Shift+F5 begin, Escape leaves.
class TGoodnightDialog : public QDialog {
public:
    TGoodnightDialog(const TLibrary& library, std::vector<TSongList> lists, QWidget* parent = nullptr);
    TBedtimeChoice Choice() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    QComboBox* Songs; // the lullabies first, then the Singkreise
    QComboBox* Timer; // none, 15, 30, 45 minutes
    QCheckBox* Slower;
    QPushButton* StartButton;
    QPushButton* CancelButton;

private:
    std::vector<TSongList> lists_;
};

struct TBedtimeServices {
    TMidiOutput& Output;
    ITickClock& Clock;
    // Milliseconds of the song played so far, at the tempo played; none while it is not singing.
    std::function<std::optional<double>()> PlayedMs;
    // The notes let go and the song stopped.
    std::function<void()> Silence;
    // The night has begun (the row and the page stop).
    std::function<void()> Asleep;
};

class TBedtime {
public:
    // The night lies over `songPage` (made hidden).
    TBedtime(QWidget* songPage, TBedtimeServices services);

    // A row of `songs` songs begins with the device at its volume now.
    void Begin(const TGoodnightChoice& choice, std::size_t songs);
    bool Active() const { return night_.has_value(); }
    bool Asleep() const { return asleep_; }
    bool Fading() const;
    // The `index`th song (from 0) opens at `ownPercent` of its tempo: its
    // volume is set and its phrase ends read; returns the tempo to play it at.
    int SongOpened(std::size_t index, int ownPercent, const QByteArray& melody, int melodyChannel);
    // Every FadeStepMs: the phrase ends passed, the fade's volume, the night.
    void Step();
    // Falls asleep at once (the row has ended while fading).
    void FallAsleep();
    // A grown-up is back: the night goes, the volume is as it was before.
    void End();

    QWidget* Night;
    QLabel* NightPicture;
    QTimer StepTimer;

private:
    TBedtimeServices services_;
    std::optional<TGoodnight> night_;
    std::uint32_t startVolume_ = 0;
    std::size_t songs_ = 0;
    std::vector<double> phrases_; // ms of play
    std::size_t nextPhrase_ = 0;
    double songMs_ = 0;
    bool asleep_ = false;
    // The window's colours by day, kept while the whole window is dark.
    std::optional<QPalette> dayPalette_;
};

} // namespace tirilo

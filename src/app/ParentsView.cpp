#include "ParentsView.h"

#include "library/Library.h"
#include "app/PageScaler.h"
#include "app/ParentsControls.h"
#include "app/PanelTexts.h"
#include "controls/Color.h"
#include "controls/MyLabel.h"
#include "media/Fonts.h"

#include <QFontMetrics>
#include <QLabel>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tirilo {

namespace {

constexpr int NoticeFontHeight = -22;
constexpr int NoticePadding = 14; // pixels around the text
constexpr int NoticeFrame = 2;    // pixels
constexpr int MarkersFontHeight = -11;
constexpr int MarkersPadding = 3; // pixels around the text
// The pictures of the song page as the notice and the markers lie over them.
constexpr int PictureLeft = 5, PictureTop = 4, PictureWidth = 780;
// The panel's columns: names at the left, then "−", the value and "+".
constexpr int NameLeft = 8;
constexpr int MinusLeft = 128;
constexpr int ValueLeft = 146, ValueWidth = 70;
constexpr int PlusLeft = 220;
constexpr int StepWidth = 16;
constexpr int RowHeight = 16;
// Tag of the panel's links: the hover look without switching the info area.
constexpr int LinkTag = 102;

void StyleText(QLabel& label, int height, bool bold, TColor color)
{
    label.setFont(SongbookFont(height, bold));
    label.setTextFormat(Qt::PlainText);
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, ToQColor(color));
    palette.setColor(QPalette::Window, ToQColor(clPage));
    label.setPalette(palette);
}

std::string OnOff(bool on)
{
    return on ? "an" : "aus";
}

std::string KeyValue(int key)
{
    if (key == 0)
        return "wie im Lied";
    return (key > 0 ? "+" : "−") + std::to_string(std::abs(key));
}

std::string SongTitle(const TLibrary* library, const TSongId& song)
{
    const TSong* found = library ? library->Find(song) : nullptr;
    const TCatalogueEntry* entry = song.BuiltInNumber() ? FindCatalogueEntry(*song.BuiltInNumber()) : nullptr;
    if (!found && !entry)
        return {};
    std::string title = found ? found->Title : std::string(entry->Caption);
    const auto first = title.find_first_not_of(' ');
    const auto last = title.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : title.substr(first, last - first + 1);
}

} // namespace

TNotice::TNotice(QWidget* form) : Label(new QLabel(form))
{
    Label->setObjectName("Hinweisblase");
    StyleText(*Label, NoticeFontHeight, true, clText);
    Label->setAlignment(Qt::AlignCenter);
    Label->setAutoFillBackground(true);
    Label->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label->setLineWidth(NoticeFrame);
    Label->setMargin(NoticePadding);
    Label->hide();
    timer_.setSingleShot(true);
    timer_.setInterval(ShowMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Expire(); });
}

void TNotice::Show(const std::string& text, const QRect& picture, double scale)
{
    Label->setFont(ScaledFont(Label->font(), -NoticeFontHeight, scale, *Label));
    Label->setLineWidth(std::max(1, int(std::lround(NoticeFrame * scale))));
    Label->setMargin(int(std::lround(NoticePadding * scale)));
    Label->setText(QString::fromStdString(text));
    Label->adjustSize();
    const QSize size = Label->size();
    Label->move(picture.left() + (picture.width() - size.width()) / 2,
                picture.top() + (picture.height() - size.height()) / 2);
    Label->raise();
    Label->show();
    timer_.start();
}

void TNotice::Expire()
{
    timer_.stop();
    Label->hide();
}

QLabel* MakeMarkers(QWidget* page)
{
    auto* markers = new QLabel(page);
    markers->setObjectName("Markierungen");
    StyleText(*markers, MarkersFontHeight, false, clText);
    markers->setAutoFillBackground(true);
    markers->setMargin(MarkersPadding);
    markers->hide();
    return markers;
}

void ShowMarkers(QLabel& markers, const std::string& text, double scale)
{
    markers.setFont(ScaledFont(markers.font(), -MarkersFontHeight, scale, markers));
    markers.setMargin(int(std::lround(MarkersPadding * scale)));
    markers.setText(QString::fromStdString(text));
    markers.adjustSize();
    markers.move(int(std::lround((PictureLeft + PictureWidth) * scale)) - markers.width(),
                 int(std::lround(PictureTop * scale)));
    markers.setVisible(!text.empty());
    markers.raise();
}

TParentsPanel::TParentsPanel(QWidget* panel, THoverTracker* hover, TParentsControls& controls, TNotifyEvent enter,
                             TNotifyEvent leave, std::function<std::string()> deviceName, TParentsPrinting printing)
    : controls_(controls), deviceName_(std::move(deviceName)), printing_(std::move(printing))
{
    LayOutPage(panel, Table(std::move(enter), std::move(leave)), hover, Layout);
    panel_ = panel;
}

TPageTable TParentsPanel::Table(TNotifyEvent enter, TNotifyEvent leave)
{
    using K = TElementKind;
    TPageTable t;
    auto text = [&t](const std::string& name, int left, int top, const std::string& caption, TColor color,
                     int width = 0, bool bold = false, int height = -11) {
        TPageElement row{.Name = name, .Kind = K::Text, .Left = left, .Top = top, .Width = width,
                         .Height = RowHeight};
        row.Text = caption;
        row.Color = color;
        row.Bold = bold;
        row.FontHeight = height;
        row.Box = width > 0 ? TTextBox::Fixed : TTextBox::FollowText;
        row.Align = width > 0 ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignTop);
        t.push_back(row);
    };
    // A setting's name, in the middle of its row like the value beside it.
    auto name = [&t](const std::string& rowName, int top, const std::string& caption, TColor color) {
        TPageElement row{.Name = rowName, .Kind = K::Text, .Left = NameLeft, .Top = top,
                         .Width = MinusLeft - NameLeft, .Height = RowHeight};
        row.Text = caption;
        row.Color = color;
        row.Align = int(Qt::AlignLeft | Qt::AlignVCenter);
        t.push_back(row);
    };
    auto link = [&](const std::string& name, int left, int top, int width, const std::string& caption,
                    TNotifyEvent click) {
        TPageElement row{.Name = name, .Kind = K::HoverLabel, .Left = left, .Top = top, .Width = width,
                         .Height = RowHeight, .Click = std::move(click)};
        row.Text = caption;
        row.Tag = LinkTag;
        row.FontHeight = -13;
        row.Align = int(Qt::AlignCenter);
        row.Enter = enter;
        row.Leave = leave;
        t.push_back(row);
    };
    auto stepper = [&](const std::string& name, int top, std::function<void(bool up)> step) {
        link(name + "Minus", MinusLeft, top, StepWidth, "−", [step](QObject*) { step(false); });
        text(name + "Wert", ValueLeft, top, "", clHighlight, ValueWidth);
        link(name + "Plus", PlusLeft, top, StepWidth, "+", [step](QObject*) { step(true); });
    };

    // The song's rows with its sheet below them; then what concerns every
    // song; the keys last.
    text("ElternTitel", NameLeft, 6, "Für Eltern :", clText, 0, true, -13);
    text("ElternGeraetName", NameLeft, 22, "Gerät:", clText);
    text("ElternGeraet", 50, 21, "", clHighlight, 192);
    name("ElternLautstaerkeName", 38, "Lautstärke", clText);
    stepper("ElternLautstaerke", 38, [this](bool up) { controls_.StepVolume(up); });
    // How much longer the red syllable waits for this device's sound.
    name("ElternSilbeName", 54, "Rote Silbe", clText);
    stepper("ElternSilbe", 54, [this](bool later) { controls_.StepOffset(later); });
    text("ElternLied", NameLeft, 72, "", clText, 234, true);
    name("ElternTonartName", 88, "Tonart", clAnswer);
    stepper("ElternTonart", 88, [this](bool up) { ChangeSong([up](TPlaybackSettings& s) { s.Key += up ? 1 : -1; }); });
    name("ElternTempoName", 104, "Tempo", clAnswer);
    stepper("ElternTempo", 104, [this](bool up) {
        ChangeSong([up](TPlaybackSettings& s) {
            s.TempoPercent += up ? TPlaybackSettings::TempoStep : -TPlaybackSettings::TempoStep;
        });
    });
    name("ElternMelodieName", 120, "Melodie", clAnswer);
    link("ElternMelodie", ValueLeft, 120, ValueWidth, "", [this](QObject*) {
        ChangeSong([](TPlaybackSettings& s) { s.Melody = !s.Melody; });
    });
    name("ElternNochEinmalName", 136, "Noch einmal", clAnswer);
    link("ElternNochEinmal", ValueLeft, 136, ValueWidth, "", [this](QObject*) {
        ChangeSong([](TPlaybackSettings& s) { s.Repeat = !s.Repeat; });
    });
    link("ElternLiedblatt", NameLeft, 153, 234, "Liedblatt drucken …", [this](QObject*) {
        if (printing_.Sheet)
            printing_.Sheet(song_);
    });
    link("ElternZuruecksetzen", NameLeft, 172, 234, "alle Lieder zurücksetzen", [this](QObject*) {
        controls_.ResetAllSongs();
    });
    link("ElternLiederheft", NameLeft, 188, 234, "Liederheft drucken …", [this](QObject*) {
        if (printing_.Songbook)
            printing_.Songbook();
    });
    text("ElternTasten1", NameLeft, 208, "' Alt ' und ' → ' ' ← ' Tonart,  ' ↑ ' ' ↓ ' Tempo,", clAnswer);
    text("ElternTasten2", NameLeft, 222, "' M ' Melodie,  ' W ' noch einmal,  ' 0 ' wie im Lied", clAnswer);
    return t;
}

void TParentsPanel::SetText(const char* name, const std::string& text)
{
    if (QLabel* label = Layout.Label(name))
        label->setText(QString::fromStdString(text));
}

void TParentsPanel::SetSong(const TSongId& song)
{
    const bool known = Library ? Library->Find(song) != nullptr
                               : song.BuiltInNumber() && FindCatalogueEntry(*song.BuiltInNumber());
    if (!known || song == song_)
        return;
    song_ = song;
    if (!panel_->isHidden())
        Refresh();
}

void TParentsPanel::ChangeSong(const std::function<void(TPlaybackSettings&)>& change)
{
    TPlaybackSettings s = controls_.SettingsOf(song_);
    change(s);
    controls_.Change(song_, s);
}

void TParentsPanel::RefreshShown()
{
    if (!panel_->isHidden())
        Refresh();
}

void TParentsPanel::Refresh()
{
    SetText("ElternGeraet", deviceName_ ? deviceName_() : std::string());
    const int volume = controls_.VolumeShown();
    SetText("ElternLautstaerkeWert", volume < 0 ? "?" : std::to_string(volume) + " %");
    SetText("ElternSilbeWert", OffsetValue(controls_.OffsetShown()));
    SetText("ElternLied", SongTitle(Library, song_));
    const TPlaybackSettings s = controls_.SettingsOf(song_);
    SetText("ElternTonartWert", KeyValue(s.Key));
    SetText("ElternTempoWert", std::to_string(s.TempoPercent) + " %");
    SetText("ElternMelodie", OnOff(s.Melody));
    SetText("ElternNochEinmal", OnOff(s.Repeat));
}

} // namespace tirilo

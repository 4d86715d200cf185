#pragma once
// The main window: its components, in the order the form resource declares them, and its
// handlers. The form resource (form_resource.cpp) builds the components, applies their settings
// and binds every event; the handlers live in the files named beside each group below.
//
// Components are owned through Qt's parent/child tree (visual ones by their parents, the rest by
// the window; the open dialog, not a QObject, by its field); they live as long as the window.

#include "components/caption/caption_label.h"
#include "components/media/filter_graph.h"
#include "components/menus/action.h"
#include "components/menus/popup_menu.h"
#include "components/surface/video_window.h"
#include "components/window/drop_target.h"
#include "components/window/form.h"
#include "components/window/open_dialog.h"
#include "components/window/panel.h"
#include "components/window/seek_bar.h"
#include "components/window/skinned_form.h"
#include "components/window/volume_slider.h"

#include <cstdint>
#include <memory>
#include <string>

class TForm1 : public TForm {
public:
    // Sets Form1, builds the window from its form resource, then runs FormCreate.
    TForm1();
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    TDSVideoWindowEx2* DSVideoWindowEx21 = nullptr;
    TFilterGraph* FilterGraph = nullptr;
    TDropFileTarget* DropFileTarget1 = nullptr;
    TsuiForm* suiForm1 = nullptr;
    TsuiPopupMenu* suiPopupMenu1 = nullptr;
    TActionList* ActionList1 = nullptr;
    TAction* ActFullScr = nullptr;
    TMenuItem* N1 = nullptr;
    TAction* ActPause = nullptr;
    TMenuItem* N2 = nullptr;
    TAction* ActClose = nullptr;
    TMenuItem* N3 = nullptr;
    TPanel* ControlPanel = nullptr;
    std::unique_ptr<TOpenDialog> OD;
    TAction* ActFileOpen = nullptr;
    TMenuItem* N4 = nullptr;
    TMenuItem* N5 = nullptr;
    TDSTrackBar* DSTrackBar1 = nullptr;
    TPanel* CaptionPanel = nullptr;
    TsuiTrackBar* SoundLevel = nullptr;
    TAction* ActControl = nullptr;
    TMenuItem* N6 = nullptr;
    TMenuItem* N7 = nullptr;
    THTMLStaticText* SAMILabel = nullptr;
    TAction* ActShadow = nullptr;
    TMenuItem* N8 = nullptr;
    TAction* ActKeyPress = nullptr;
    TAction* ActDouble = nullptr;
    TMenuItem* N21 = nullptr;

    // Opening and playback (main_window.cpp).
    void PlayFile(const std::string& path);
    void ActFileOpenExecute();
    void DropFileTarget1Drop();
    void ActPauseExecute();
    void SoundLevelChange();
    void ActCloseExecute();
    void FormClose(TCloseAction& Action);

    // Geometry (window_geometry.cpp).
    void FormCreate();
    void FormResize();
    void FilterGraphGraphVideoSizeChanged(std::uint16_t Width, std::uint16_t height);
    void ActDoubleExecute();

    // Full screen, control box, overlay colours (view_modes.cpp).
    void ActFullScrExecute();
    void ActControlExecute();
    void DSVideoWindowEx21ColorKeyChanged();

    // The "." command (key_command.cpp).
    void DSVideoWindowEx21KeyPress(char& Key);
    void ActKeyPressExecute();

    // Captions (caption_display.cpp).
    void ShowCaption();
    std::int32_t CountCaptionLines(const std::string& text) const;
    void ActShadowExecute();
    void DSTrackBar1Timer(std::uint32_t CurrentPos, std::uint32_t StopPos);
    void DSTrackBar1Exit();

private:
    // form_resource.cpp
    void loadFormResource();
    void buildComponents();
    void buildMenu();
    void bindEvents();

    // The open commands' common part: subtitles beside the file, then the file itself.
    void openMediaFile(const std::string& path);

    // The line count of the caption that ShowCaption last handed to the label, valid while the
    // label's markup serial is the one it had then.
    struct ShownCaption {
        std::uint64_t serial = ~std::uint64_t{0};
        std::int32_t lines = 1;
    } m_shownCaption;
};

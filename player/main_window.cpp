#include "player/main_window.h"

#include "player/main_unit.h"
#include "subtitles/sami_reader.h"
#include "subtitles/sami_splitter.h"

#include <QFile>

TForm1::TForm1()
{
    // Handlers that run while the window is being built reach it through Form1.
    Form1 = this;
    loadFormResource();
    FormCreate();
}

TForm1::~TForm1()
{
    // The graph and the drop target go first, while the surface and the seek bar they talk to
    // still exist.
    delete DropFileTarget1;
    DropFileTarget1 = nullptr;
    delete FilterGraph;
    FilterGraph = nullptr;
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::PlayFile(const std::string& path)
{
    SAMIIndex = 1;
    FilterGraph->EmptyGraph();
    FilterGraph->SetActive(false);
    FilterGraph->SetActive(true);
    suiForm1->SetCaption(QFile::decodeName(QByteArray::fromStdString(path)));
    FilterGraph->RenderMediaFile(path);
    // Moving the slider runs SoundLevelChange, which writes the same level back.
    SoundLevel->SetPosition(FilterGraph->GraphVolume());
    FilterGraph->RunGraph();
}

void TForm1::openMediaFile(const std::string& path)
{
    // Emptied first, so a reader that fails leaves no text of the previous file behind.
    SAMIBody.clear();
    SAMIBody = LoadSAMIFile(path, DSVideoWindowEx21->Height());
    ParseSAMIBody(SAMIBody, SAMIItems);
    PlayFile(path);
}

void TForm1::ActFileOpenExecute()
{
    if (!OD->Execute(this))
        return;
    openMediaFile(OD->FileName());
}

void TForm1::DropFileTarget1Drop()
{
    const std::vector<std::string>& files = DropFileTarget1->DroppedFiles();
    if (files.empty())
        return;
    // A copy: the list belongs to the drop target and may change while the file is rendered.
    const std::string first = files.front();
    openMediaFile(first);
}

void TForm1::ActPauseExecute()
{
    // The check mark is the only record of the pause state; the graph is never asked.
    if (ActPause->Checked())
        FilterGraph->RunGraph();
    else
        FilterGraph->PauseGraph();
    ActPause->SetChecked(!ActPause->Checked());
}

void TForm1::SoundLevelChange()
{
    FilterGraph->SetGraphVolume(SoundLevel->Position());
}

void TForm1::ActCloseExecute()
{
    Close();
}

void TForm1::FormClose(TCloseAction& /*Action*/)
{
    FilterGraph->StopGraph();
}

/*
 * Lets the user choose all data or only the new data, downloads it and passes the file on.
 * DownloadQxAG fills in the path of the new file, and that one path then feeds the CSV export, the
 * channel count and the merge window. With UseSiteDatabase on, the dialog stays open after Run and
 * closes on EV_MERGE_DONE. The destructor posts EV_DOWNLOAD_CLOSED, so the notice goes out
 * whichever way the window is closed.
 */
#include "fluvian/consoles/windows/DownloadWindow.h"

#include "fluvian/consoles/WholeDownload.h"
#include "fluvian/shell/InstrumentModels.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/ProgramSettings.h"
#include "fluvian/shell/windows/BusyWindows.h"
#include "fluvian/shell/windows/Services.h"
#include "fluvian/sitedata/SiteFile.h"
#include "fluvian/sitedata/SiteFileStream.h"

namespace {

const FormText kDownloadTexts[] = {
    {nullptr, 447},  // "Överför logger data"
    {"DOWNLOAD_ALL_BUTT", 87},
    {"DOWNLOAD_RANGE_BUTT", 88},
    {"DOWNLOAD_OK_BUTT", 544, "F2", EV_OK},
    {"DOWNLOAD_CANCEL_BUTT", 546, "ESC", EV_CANCEL},
};

}  // namespace

std::span<const FormText> DownloadWindow::Texts() { return kDownloadTexts; }

DownloadWindow::DownloadWindow(int linkOpen, int loggerType)
    : FormWindow("DOWNLOAD_WIN"), linkOpen_(linkOpen), loggerType_(loggerType) {
  SetTexts(kDownloadTexts);
  if (ZafWindowObject* all = GetObject("DOWNLOAD_ALL_BUTT")) all->SetSelected(true);
  if (ZafWindowObject* range = GetObject("DOWNLOAD_RANGE_BUTT")) {
    range->SetSelected(false);
    // An unknown logger type gives no model and leaves the range choice enabled.
    const InstrumentModel* model = FindInstrumentModel(loggerType_);
    if (model && !model->sinceLastDownload) range->SetDisabled(true);
  }
  if (WindowManager) WindowManager->CenterWindow(this);
}

DownloadWindow::~DownloadWindow() { Post(EV_DOWNLOAD_CLOSED); }

void DownloadWindow::Run() {
  ZafWindowObject* all = GetObject("DOWNLOAD_ALL_BUTT");
  allData_ = all && all->Selected() ? 1 : 0;
  // Lives to the end of Run, so the export and the merge call fall within it too.
  ActivityScope activity;

  platform::FilePath path;
  const int result = DownloadQxAG(path, allData_);
  if (result != 0) {
    // The download has left no file behind; its code says why.
    ShowErrorMessage(result, true);
    return;
  }
  // A failed export is shown; the download itself has succeeded and goes on.
  if (IsFlowLinkDumpEnabled()) ExportFlowLinkCsvOf(path);
  int16_t channels = 0;
  {
    // The inner block destroys the stream before the merge window is given the path. A file that
    // fails to open leaves channels at 0, which leads to the message below.
    SiteFileStream stream(path, SiteFileStream::READ);
    if (stream.OpenError() == 0) channels = int16_t(stream.ReadChannelCount());
  }
  if (channels != 0 && UseSiteDatabase && AppServices().siteData.openMergeNameWindow) {
    AppServices().siteData.openMergeNameWindow(path);
  } else {
    ShowErrorMessage(0, true);  // "Operation utförd"
  }
}

ZafEventType DownloadWindow::Event(const ZafEventStruct& event) {
  if (event.type == EV_MERGE_DONE) {
    PostClose(this);
    return event.type;
  }
  // With the site databases the window waits for the merge to finish.
  return DialogEvent(event, {.run = [this] {
                       Run();
                       return !UseSiteDatabase;
                     }});
}

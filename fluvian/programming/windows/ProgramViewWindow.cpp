#include "fluvian/programming/windows/ProgramViewWindow.h"

#include "fluvian/programming/ProgramListing.h"
#include "fluvian/sitedata/Units.h"

namespace {

constexpr FormText kTexts[] = {{nullptr, 568}, {"VIEW_Q6A_OK", 549, "ESC", EV_OK}};

// The site data's device description in the listing's six lines (name first).
void Describe(PrimaryDevice type, std::array<std::string, 6>& lines, int labelWidth, const float (&params)[6],
              const int32_t (&units)[6], int headUnit, int flowUnit, int storedUnits) {
  uint16_t u[6];
  for (int i = 0; i < 6; ++i) u[i] = uint16_t(units[i]);
  std::string rest[5];
  for (int i = 0; i < 5; ++i) rest[i] = lines[i + 1];
  DescribePrimaryDevice(type, lines[0], rest, labelWidth, params, u, uint16_t(headUnit), uint16_t(flowUnit),
                        storedUnits);
  for (int i = 0; i < 5; ++i) lines[i + 1] = rest[i];
}

}  // namespace

ProgramViewWindow::ProgramViewWindow(const ProgramImage& image, int modelCode) : FormWindow("VIEW_Q6A_WIN") {
  SetTexts(kTexts);
  // A snapshot: the image is not read again, so the view may stay open after its opener.
  SetOutlivesOpener(true);
  if (auto* list = Get<ZafVtList>("VIEW_Q6A_INFO")) {
    for (const std::string& line : ProgramSettingsListing(image, modelCode, Describe))
      list->Add(new ZafPrompt(0, 0, 100, line));
    list->SetFont(CourierFontId);
    list->Event(ZafEvent(S_REDISPLAY));
  }
  WindowManager->CenterWindow(this);
}

ZafEventType ProgramViewWindow::Event(const ZafEventStruct& event) {
  if (event.type == EV_OK) {
    PostClose(this);
    return event.type;
  }
  return FormWindow::Event(event);
}

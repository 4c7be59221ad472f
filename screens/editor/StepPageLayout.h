// The four step pages of the card editor: the picture each cuts its face from
// and the title picture it reports. A page whose own code has not landed yet
// shows its face alone.
#pragma once

#include "screens/editor/CardEditorLayout.h"

namespace step_page_layout {

constexpr const char* kPagePicture[card_editor_layout::kStepCount] = { "step1_0", "step2_1", "step3_1", "step4_1" };
constexpr const char* kTitlePicture[card_editor_layout::kStepCount] = { "step1_0t", "step2_1t", "step3_1t", "step4_1t" };
constexpr const char* kStepName[card_editor_layout::kStepCount] = { "Photos", "Edit the card", "Decoration frame",
                                                                    "Save and print" };

}  // namespace step_page_layout
